#include "platform/report/QRPrinter.h"

#include "platform/rtl/SafeFile.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
constexpr int HeaderSize = 124;
// The file's first four bytes: the numbers 3 and 207, 16 bits each.
constexpr quint32 FileSignature = 207u << 16 | 3u;
constexpr int CountOffset = 8;
constexpr int DateOffset = 12;
constexpr int CompressionOffset = 21;
constexpr int PictureTableOffset = 22;
// A page record's frame around its data: page number and forward link before it, back link after.
constexpr quint32 RecordFrame = 12;
// What a file may expand to. A report page's picture is a few hundred kilobytes at most, and
// pictures held in a page (files with byte 22 zero) do not shrink when compressed: a page may
// take MaxPageBytes more than it is stored in. Real pages compress about tenfold; all pages of
// a file together may take MaxExpansionRatio times the file, or MinExpansion for a small file.
constexpr quint64 MaxPageBytes = 8u << 20;
constexpr quint64 MaxExpansionRatio = 64;
constexpr quint64 MinExpansion = 64u << 20;
// The most one page record or picture may hold, read whole: a hundred times a real page, and
// small enough that reading one (and expanding it) stays within a couple of hundred megabytes.
constexpr quint64 MaxRecordBytes = 32u << 20;
// Files are written below 2 GB: streams give the size of larger ones as 2 GB less a byte.
constexpr quint64 MaxFileSize = 0x7FFFFFFF;

void PutLE(std::vector<char>& Out, std::size_t At, quint64 Value, int Bytes) {
    for (int I = 0; I < Bytes; ++I)
        Out[At + I] = static_cast<char>(Value >> (8 * I) & 0xFF);
}

void AppendLE(std::vector<char>& Out, quint32 Value) {
    const std::size_t At = Out.size();
    Out.resize(At + 4);
    PutLE(Out, At, Value, 4);
}

quint32 GetLE(const char* In) {
    quint32 V = 0;
    for (int I = 3; I >= 0; --I)
        V = V << 8 | static_cast<unsigned char>(In[I]);
    return V;
}

double NowAsDayCount() {
    const QDateTime Now = QDateTime::currentDateTime();
    return static_cast<double>(QDate(1899, 12, 30).daysTo(Now.date())) +
           Now.time().msecsSinceStartOfDay() / 86400000.0;
}

[[noreturn]] void Damaged(const std::string& What) {
    throw EQRFileError(What);
}

// A page's bytes as a zlib stream.
QByteArray Deflated(const QByteArray& Page) {
    uLongf Size = compressBound(static_cast<uLong>(Page.size()));
    QByteArray Packed(static_cast<qsizetype>(Size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(Packed.data()), &Size,
                  reinterpret_cast<const Bytef*>(Page.constData()), static_cast<uLong>(Page.size()),
                  Z_BEST_SPEED) != Z_OK)
        throw EWriteError("Cannot compress report page");
    Packed.resize(static_cast<qsizetype>(Size));
    return Packed;
}
} // namespace

TQRPrinter::TQRPrinter() = default;
TQRPrinter::~TQRPrinter() = default;

QPicture TQRPrinter::Page(int PageNumber, std::vector<int>* Undrawn) const {
    if (PageNumber < 1 || PageNumber > PageCount())
        throw EListError(Format("List index out of bounds (%d)", PageNumber));
    if (PageNumber != mDrawnNumber) {
        std::vector<int> LeftOut;
        const QByteArray Bytes = qrpage::ResolveImages(
            Expanded(mPages[static_cast<std::size_t>(PageNumber - 1)]), mPictures, &LeftOut);
        mDrawn = QPicture();
        mDrawn.setData(Bytes.constData(), static_cast<uint>(Bytes.size()));
        mDrawnNumber = PageNumber;
        std::sort(LeftOut.begin(), LeftOut.end());
        LeftOut.erase(std::unique(LeftOut.begin(), LeftOut.end()), LeftOut.end());
        mDrawnUndrawn = std::move(LeftOut);
    }
    if (Undrawn != nullptr)
        for (const int Index : mDrawnUndrawn)
            if (std::find(Undrawn->begin(), Undrawn->end(), Index) == Undrawn->end())
                Undrawn->push_back(Index);
    return mDrawn;
}

namespace {
// Numbers as a message names them: "5", "2 and 7", "1, 2 and 3"; past ten, the rest counted.
QString Listed(const std::vector<int>& Numbers) {
    constexpr std::size_t Named = 10;
    QStringList Texts;
    for (std::size_t I = 0; I < std::min(Numbers.size(), Named); ++I)
        Texts << QString::number(Numbers[I]);
    if (Numbers.size() > Named)
        return QStringLiteral("%1 and %2 more")
            .arg(Texts.join(QStringLiteral(", ")))
            .arg(Numbers.size() - Named);
    const QString Last = Texts.takeLast();
    return Texts.isEmpty() ? Last : QStringLiteral("%1 and %2").arg(Texts.join(QStringLiteral(", ")), Last);
}
} // namespace

QString TQRLoadLosses::Message() const {
    QStringList Lines;
    if (DamagedPages.size() == 1)
        Lines
            << QStringLiteral("Page %1 of the report is damaged and is left out.").arg(DamagedPages.front());
    else if (!DamagedPages.empty())
        Lines << QStringLiteral("Pages %1 of the report are damaged and are left out.")
                     .arg(Listed(DamagedPages));
    if (CutAt > 0)
        Lines << (CutAt == Counted
                      ? QStringLiteral("The report file ends inside page %1, which is left out.").arg(CutAt)
                      : QStringLiteral("The report file ends inside page %1: pages %1 to %2 are left out.")
                            .arg(CutAt)
                            .arg(Counted));
    return Lines.join(u'\n');
}

QString TQRPrinter::UnreadableMessage(const std::vector<int>& Pictures, const QString& Pages) {
    if (Pictures.size() == 1)
        return QStringLiteral("Picture %1 of the report cannot be drawn: it is damaged. %2 without it.")
            .arg(Pictures.front() + 1)
            .arg(Pages);
    std::vector<int> Numbers;
    for (const int Index : Pictures)
        Numbers.push_back(Index + 1);
    return QStringLiteral("Pictures %1 of the report cannot be drawn: they are damaged. %2 without them.")
        .arg(Listed(Numbers), Pages);
}

QByteArray TQRPrinter::Expanded(const TPage& Page) {
    if (Page.Length == 0)
        return Page.Stored;
    // Loading checked that the stream expands to exactly Length bytes.
    QByteArray Bytes(static_cast<qsizetype>(Page.Length), Qt::Uninitialized);
    uLongf Size = Page.Length;
    uncompress(reinterpret_cast<Bytef*>(Bytes.data()), &Size,
               reinterpret_cast<const Bytef*>(Page.Stored.constData()),
               static_cast<uLong>(Page.Stored.size()));
    return Bytes;
}

QSize TQRPrinter::PageSize(int PageNumber) const {
    if (PageNumber < 1 || PageNumber > PageCount())
        return PaperUnits();
    return mPages[static_cast<std::size_t>(PageNumber - 1)].Size;
}

void TQRPrinter::SetPaper(TQRPaperSize Size, TPrinterOrientation Orientation) {
    mPaperSize = Size;
    mOrientation = Orientation;
}

QSize TQRPrinter::PaperUnits() const {
    const QSizeF MM = QRPaperSizeMM(mPaperSize, mOrientation);
    return QSize(static_cast<int>(std::lround(MM.width() * qrpage::UnitsPerMM)),
                 static_cast<int>(std::lround(MM.height() * qrpage::UnitsPerMM)));
}

void TQRPrinter::SetPages(std::vector<QPicture> Pages, qrpage::TPictureTable Pictures) {
    mPages.clear();
    mPages.reserve(Pages.size());
    mPictures = std::move(Pictures);
    mLosses = {};
    ForgetDrawn();
    for (const QPicture& P : Pages)
        mPages.push_back(
            {qrpage::ShareImages(QByteArray::fromRawData(P.data(), static_cast<qsizetype>(P.size())),
                                 mPictures, true),
             0, P.boundingRect().size()});
    mComplete = true;
    emit PagesChanged();
}

void TQRPrinter::RemovePreview() {
    if (mPreviews > 0 && --mPreviews == 0)
        emit PreviewsReleased();
}

bool TQRPrinter::SaveToStream(TStream& Stream) const {
    if (!mComplete)
        return false;
    std::vector<char> Out(HeaderSize, '\0');
    std::size_t Estimate = HeaderSize + 4;
    for (int I = 0; I < mPictures.Count(); ++I)
        Estimate += 4 + static_cast<std::size_t>(mPictures.Png(I).size());
    for (const TPage& P : mPages)
        Estimate += RecordFrame + 4 + static_cast<std::size_t>(P.Stored.size()) / (mCompression ? 4 : 1);
    Out.reserve(Estimate);
    PutLE(Out, 0, FileSignature, 4);
    PutLE(Out, CountOffset, static_cast<quint32>(PageCount()), 4);
    const double Date = NowAsDayCount();
    quint64 DateBits;
    std::memcpy(&DateBits, &Date, sizeof DateBits);
    PutLE(Out, DateOffset, DateBits, 8);
    Out[CompressionOffset] = mCompression ? 1 : 0;
    Out[PictureTableOffset] = 1;
    AppendLE(Out, static_cast<quint32>(mPictures.Count()));
    for (int I = 0; I < mPictures.Count(); ++I) {
        const QByteArray& Png = mPictures.Png(I);
        AppendLE(Out, static_cast<quint32>(Png.size()));
        Out.insert(Out.end(), Png.begin(), Png.end());
    }

    for (int I = 0; I < PageCount(); ++I) {
        const TPage& Page = mPages[static_cast<std::size_t>(I)];
        const auto Start = static_cast<quint32>(Out.size());
        AppendLE(Out, static_cast<quint32>(I + 1));
        AppendLE(Out, 0); // forward link, known once the data is in
        if (mCompression) {
            // A page kept compressed is written as it is kept.
            const bool Kept = Page.Length != 0;
            const QByteArray Packed = Kept ? Page.Stored : Deflated(Page.Stored);
            AppendLE(Out, Kept ? Page.Length : static_cast<quint32>(Page.Stored.size()));
            Out.insert(Out.end(), Packed.begin(), Packed.end());
        } else {
            const QByteArray Data = Expanded(Page);
            Out.insert(Out.end(), Data.begin(), Data.end());
        }
        PutLE(Out, Start + 4, static_cast<quint32>(Out.size() + 4), 4);
        AppendLE(Out, Start);
    }
    if (Out.size() >= MaxFileSize)
        throw EWriteError("The report is too large for a report file");
    Stream.WriteBuffer(Out.data(), static_cast<Longint>(Out.size()));
    return true;
}

bool TQRPrinter::Save(const std::string& FileName) const {
    if (!mComplete)
        return false;
    // The old file is replaced only once the whole report was written.
    SaveFileSafely(FileName, [this](TStream& Data) { SaveToStream(Data); });
    return true;
}

namespace {
/// Reads a stream front to back, a field or a record at a time, so that what a file holds past
/// its records, or claims in a broken one, is never read.
struct TReader {
    explicit TReader(TStream& Stream) : Stream(Stream), Size(static_cast<quint64>(Stream.Size())) {
        Stream.SetPosition(0);
    }
    quint64 Left() const { return Size - Pos; }
    void Seek(quint64 To) {
        Stream.SetPosition(static_cast<Longint>(To));
        Pos = To;
    }
    quint32 U32() {
        char Bytes[4];
        Stream.ReadBuffer(Bytes, 4);
        Pos += 4;
        return GetLE(Bytes);
    }
    QByteArray Bytes(quint64 Count) {
        QByteArray Data(static_cast<qsizetype>(Count), Qt::Uninitialized);
        Stream.ReadBuffer(Data.data(), static_cast<Longint>(Count));
        Pos += Count;
        return Data;
    }

    TStream& Stream;
    const quint64 Size;
    quint64 Pos = 0;
};
} // namespace

/// One load of a report file: the header, the picture table, then the page records.
struct TQRPrinter::TLoad {
    explicit TLoad(TStream& Stream) : In(Stream) {}
    void Header();
    void PictureTable();
    void PageRecords();
    /// The page record at Pos, numbered Number, whose links were found sound: added to Pages,
    /// or the fault that leaves it out.
    std::string Page(int Number, quint64 Pos, quint64 Next);
    /// The file's last four bytes: in a whole file, the offset of its last record.
    quint64 LastBackLink();
    /// The forward link of the record at Record (at least a frame before the file's end).
    quint64 ForwardLink(quint64 Record);

    TReader In;
    qint32 Count = 0;
    bool Compressed = false;
    bool Shared = false;
    qrpage::TPictureTable Pictures;
    std::vector<TPage> Pages;
    TQRLoadLosses Losses;
    /// The fault that left out the first page left out: the file's when no page is kept.
    std::string FirstFault;
    /// What the pages expand to so far, and the most they may.
    quint64 Total = 0;
    quint64 MaxTotal = 0;
};

void TQRPrinter::TLoad::Header() {
    if (In.Size < HeaderSize)
        Damaged("not a report file");
    // A large file of another kind is not read at all to learn what it is.
    const QByteArray Bytes = In.Bytes(HeaderSize);
    const char* Head = Bytes.constData();
    if (GetLE(Head) != FileSignature)
        Damaged("not a report file");
    if (In.Size >= MaxFileSize)
        Damaged("it is larger than a report file can be (2 GB or more)");
    Count = static_cast<qint32>(GetLE(Head + CountOffset));
    const auto Flag = static_cast<unsigned char>(Head[CompressionOffset]);
    const auto Table = static_cast<unsigned char>(Head[PictureTableOffset]);
    if (Count < 0)
        Damaged(Format("invalid page count %d", Count));
    if (Flag > 1)
        Damaged("unknown page compression");
    if (Table > 1)
        Damaged("unknown picture layout");
    Compressed = Flag == 1;
    Shared = Table == 1;
    MaxTotal = std::max(MinExpansion, MaxExpansionRatio * In.Size);
}

void TQRPrinter::TLoad::PictureTable() {
    // Its framing must be sound, as every page record lies behind it; a picture that fails its
    // checks only leaves the pages that draw it without it.
    if (!Shared)
        return;
    if (In.Left() < 4)
        Damaged("the file is truncated");
    const quint32 PictureCount = In.U32();
    if (PictureCount > In.Left() / 4)
        Damaged("the file is truncated");
    for (quint32 I = 0; I < PictureCount; ++I) {
        if (In.Left() < 4)
            Damaged("the file is truncated");
        const quint32 Length = In.U32();
        if (Length > In.Left())
            Damaged("the file is truncated");
        if (Length > MaxRecordBytes) {
            Pictures.AddDamaged();
            In.Seek(In.Pos + Length);
            continue;
        }
        const QByteArray Png = In.Bytes(Length);
        // A second copy of a picture would have pages refer to a number that the table gives
        // to the first: it counts as damaged.
        if (!qrpage::CheckPicture(Png).isEmpty() || Pictures.AddPng(Png) != static_cast<int>(I))
            Pictures.AddDamaged();
    }
}

void TQRPrinter::TLoad::PageRecords() {
    // Every record takes at least its frame: a larger count cannot be right.
    if (static_cast<quint64>(Count) > In.Left() / RecordFrame)
        Damaged("the file is truncated");
    Pages.reserve(static_cast<std::size_t>(Count));
    Losses.Counted = Count;
    for (qint32 Number = 1; Number <= Count; ++Number) {
        const quint64 Pos = In.Pos;
        // A record whose number and forward link are cut off runs past the end.
        quint32 Stored = 0;
        quint64 Next = In.Size + 1;
        if (In.Left() >= 8) {
            Stored = In.U32();
            Next = In.U32();
        }
        if (Next > In.Size) {
            // The link runs past the end: the file was cut inside this record, or the link is
            // damaged. A whole file's last four bytes link back to its last record.
            const quint64 Last = LastBackLink();
            if (Last > Pos && Last <= In.Size - RecordFrame && ForwardLink(Last) == In.Size)
                Damaged(Format("page %d has a broken link", Number));
            if (Last != Pos) {
                // Cut inside this record: the pages before it are kept.
                Losses.CutAt = Number;
                if (FirstFault.empty())
                    FirstFault = Format("it ends inside page %d", Number);
                return;
            }
            // This record ends the file, as its back link says: only its forward link is wrong.
            Next = In.Size;
        }
        if (Next < Pos + RecordFrame)
            Damaged(Format("page %d has a broken link", Number));
        In.Seek(Next - 4);
        if (In.U32() != Pos)
            Damaged(Format("page %d has a broken link", Number));
        In.Seek(Pos + 8);
        const std::string Fault = Stored != static_cast<quint32>(Number)
                                      ? Format("page record %d is numbered %u", Number, Stored)
                                      : Page(Number, Pos, Next);
        if (!Fault.empty()) {
            Losses.DamagedPages.push_back(Number);
            if (FirstFault.empty())
                FirstFault = Fault;
        }
        In.Seek(Next);
    }
    if (In.Left() > 0) {
        // A page count lower than the records would leave pages out without a word.
        if (In.Left() >= RecordFrame && In.U32() == static_cast<quint32>(Count) + 1)
            Damaged(Format("its page count (%d) is lower than the page records it holds", Count));
        Damaged(Format("it holds data after its last page record (page %d)", Count));
    }
}

quint64 TQRPrinter::TLoad::LastBackLink() {
    if (In.Size < HeaderSize + 4)
        return 0;
    In.Seek(In.Size - 4);
    return In.U32();
}

quint64 TQRPrinter::TLoad::ForwardLink(quint64 Record) {
    In.Seek(Record + 4);
    return In.U32();
}

std::string TQRPrinter::TLoad::Page(int Number, quint64 Pos, quint64 Next) {
    const quint64 DataSize = Next - Pos - RecordFrame;
    if (DataSize > MaxRecordBytes)
        return Format("page %d is larger than a report page can be (%llu bytes)", Number,
                      static_cast<unsigned long long>(DataSize));
    const QByteArray Data = In.Bytes(DataSize);
    TPage Kept;
    QByteArray Bytes;
    if (Compressed) {
        const quint32 Length = DataSize >= 4 ? GetLE(Data.constData()) : 0;
        if (Length == 0)
            return Format("page %d is damaged", Number);
        if (Length > MaxPageBytes + DataSize)
            return Format("page %d expands to more than a report page holds (%u bytes)", Number, Length);
        Total += Length;
        if (Total > MaxTotal)
            Damaged(Format("its pages expand to more than a report file of its size holds (over %llu MB)",
                           static_cast<unsigned long long>(MaxTotal >> 20)));
        Bytes.resize(static_cast<qsizetype>(Length));
        uLongf Unpacked = Length;
        if (uncompress(reinterpret_cast<Bytef*>(Bytes.data()), &Unpacked,
                       reinterpret_cast<const Bytef*>(Data.constData() + 4),
                       static_cast<uLong>(DataSize - 4)) != Z_OK ||
            Unpacked != Length)
            return Format("page %d is damaged", Number);
        // The page stays as stored; it is expanded again when drawn.
        Kept.Stored = Data.mid(4);
        Kept.Length = Length;
    } else {
        Bytes = Data;
        Kept.Stored = Data;
    }
    QRect Rect;
    qrpage::TPageChecker Checker(Shared ? &Pictures : nullptr);
    const QString Problem = Checker.Check(Bytes, Rect);
    if (!Problem.isEmpty())
        return Format("page %d is damaged (%s)", Number, Problem.toStdString());
    Kept.Size = Rect.size();
    // Pictures held in a page (every page of an older file holds its own) join the table like
    // a report run's, and the page is kept as it is then: one that does not decode is found and
    // named when drawn, where Qt would end the page's replay at it without a word.
    if (Checker.HeldPictures()) {
        const QByteArray Own = qrpage::ShareImages(Bytes, Pictures, false);
        Kept.Stored = Compressed ? Deflated(Own) : Own;
        Kept.Length = Compressed ? static_cast<quint32>(Own.size()) : 0;
    }
    Pages.push_back(std::move(Kept));
    return {};
}

void TQRPrinter::LoadFromStream(TStream& Stream) {
    TLoad Load(Stream);
    Load.Header();
    Load.PictureTable();
    Load.PageRecords();
    // A file of which nothing could be kept is refused for the first thing wrong with it.
    if (Load.Pages.empty() && !Load.Losses.Empty())
        Damaged(Load.FirstFault);

    mPages = std::move(Load.Pages);
    mPictures = std::move(Load.Pictures);
    mLosses = std::move(Load.Losses);
    ForgetDrawn();
    mComplete = true;
    if (!mPages.empty())
        AdoptPaper(mPages.front().Size);
    emit PagesChanged();
}

void TQRPrinter::Load(const std::string& FileName) {
    TFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
    try {
        LoadFromStream(File);
    } catch (const EQRFileError& E) {
        throw EQRFileError(Format("Cannot load report file %s: %s", FileName, E.Message()));
    } catch (const EReadError&) {
        throw EQRFileError(Format("Cannot load report file %s: the file could not be read", FileName));
    }
}

void TQRPrinter::ForgetDrawn() {
    mDrawnNumber = 0;
    mDrawn = QPicture();
    mDrawnUndrawn.clear();
}

void TQRPrinter::AdoptPaper(QSize PageSize) {
    const long Width = std::lround(PageSize.width() / qrpage::UnitsPerMM);
    const long Height = std::lround(PageSize.height() / qrpage::UnitsPerMM);
    for (const TQRPaperDimensions& P : QRPaperSizes()) {
        const long W = std::lround(P.Width), H = std::lround(P.Height);
        if (W == Width && H == Height)
            SetPaper(P.Size, poPortrait);
        else if (W == Height && H == Width)
            SetPaper(P.Size, poLandscape);
    }
}
