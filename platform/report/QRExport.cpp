#include "platform/report/QRExport.h"

#include "platform/rtl/SafeFile.h"
#include "platform/rtl/TextCodec.h"

#include <algorithm>
#include <cmath>
#include <map>

std::string ExportUtf8(std::string_view Text) {
    // The bytes that Windows-1252 leaves undefined stand for the control characters of the same
    // numbers (U+0081 ...), which terminals may take as commands too.
    const auto Control = [](char C) {
        return IsExportControl(C) ||
               std::string_view("\x81\x8D\x8F\x90\x9D").find(C) != std::string_view::npos;
    };
    std::string Out;
    Out.reserve(Text.size());
    std::size_t Start = 0;
    for (std::size_t I = 0; I <= Text.size(); ++I)
        if (I == Text.size() || Control(Text[I])) {
            Out += Cp1252ToUtf8(Text.substr(Start, I - Start));
            if (I < Text.size())
                Out += "\xEF\xBF\xBD";
            Start = I + 1;
        }
    return Out;
}

void TQRExportFilter::BeginExport(int, int, const QFont&) {}

void TQRExportFilter::PlaceText(double, double, const QFont&, const QColor&, TAlignment, const std::string&) {
}

void TQRExportFilterLibrary::AddFilter(const TQRExportFilterClass& FilterClass) {
    const std::unique_ptr<TQRExportFilter> Sample = FilterClass(std::string());
    TEntry Entry{Sample->FilterTitle(), Sample->FileExtension(), FilterClass};
    for (const TEntry& E : mFilters)
        if (E.FilterName == Entry.FilterName && E.Extension == Entry.Extension)
            return;
    mFilters.push_back(std::move(Entry));
}

TQRExportFilterLibrary& QRExportFilterLibrary() {
    static TQRExportFilterLibrary Library = [] {
        TQRExportFilterLibrary L;
        L.AddFilter<TQRAsciiExportFilter>();
        return L;
    }();
    return Library;
}

TQRAsciiExportFilter::TQRAsciiExportFilter(std::string FileName) : TQRExportFilter(std::move(FileName)) {}
TQRAsciiExportFilter::~TQRAsciiExportFilter() = default;

void TQRAsciiExportFilter::BeginExport(int, int, const QFont& Font) {
    mFile = std::make_unique<TSafeFile>(FileName());
    const double Size = (Font.pointSizeF() > 0 ? Font.pointSizeF() : 10) * 254 / 72;
    mLineHeight = Size;
    mCharWidth = Size / 2;
    mFirstPage = true;
    mTexts.clear();
}

void TQRAsciiExportFilter::ClearPage() {
    mTexts.clear();
}

void TQRAsciiExportFilter::PlaceText(double X, double Y, const QFont&, const QColor&, TAlignment,
                                     const std::string& Text) {
    // Plain text has no cells to keep; an empty text would only add a blank.
    if (!Text.empty())
        mTexts.push_back({X, Y, Text});
}

void TQRAsciiExportFilter::FlushPage() {
    if (!mFile)
        return;
    // Line number -> texts on it by column; line breaks inside a text become blanks.
    std::map<long, std::multimap<long, std::string>> Lines;
    for (TText& T : mTexts) {
        std::replace(T.Text.begin(), T.Text.end(), '\r', ' ');
        std::replace(T.Text.begin(), T.Text.end(), '\n', ' ');
        Lines[std::lround(T.Y / mLineHeight)].emplace(std::lround(T.X / mCharWidth), std::move(T.Text));
    }
    mTexts.clear();
    std::string Out;
    if (!mFirstPage)
        Out += "\r\n";
    mFirstPage = false;
    long Previous = Lines.empty() ? 0 : Lines.begin()->first;
    for (const auto& [Number, Texts] : Lines) {
        for (long Gap = Previous + 1; Gap < Number; ++Gap)
            Out += "\r\n";
        Previous = Number;
        std::string Line;
        for (const auto& [Column, Text] : Texts) {
            const auto At = static_cast<std::size_t>(std::max(0L, Column));
            if (Line.size() < At)
                Line.resize(At, ' ');
            else if (!Line.empty())
                Line += ' ';
            Line += Text;
        }
        while (!Line.empty() && Line.back() == ' ')
            Line.pop_back();
        // Laid out in Windows-1252, one byte a column, and written as UTF-8.
        Out += ExportUtf8(Line);
        Out += "\r\n";
    }
    mFile->WriteBuffer(Out.data(), static_cast<Longint>(Out.size()));
}

void TQRAsciiExportFilter::EndExport() {
    if (mFile)
        mFile->Commit();
    mFile.reset();
}
