#pragma once
// Conversions between the model's 8-bit text (Windows-1252) and the Unicode encodings that files
// and libraries hand over. Characters that Windows-1252 cannot show become '?'.

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

/// Windows-1252 text from UTF-8; malformed sequences give '?' per bad byte.
std::string Utf8ToCp1252(std::string_view Utf8);
/// Windows-1252 text from UTF-16 code units (little-endian bytes unless BigEndian).
std::string Utf16ToCp1252(std::string_view Bytes, bool BigEndian = false);
/// UTF-8 from Windows-1252 text.
std::string Cp1252ToUtf8(std::string_view Text);
/// True when Bytes is well-formed UTF-8 and holds at least one non-ASCII character.
bool LooksLikeUtf8(std::string_view Bytes);
/// When Bytes begin with a UTF-8 or UTF-16 byte-order mark, or are UTF-16 without one (an even
/// number of bytes, a NUL in every other byte of the first line, and only there): the text after
/// any mark as Windows-1252 in Text, and true. Otherwise false, and Text is not changed.
bool DecodeMarkedText(std::string_view Bytes, std::string& Text);
/// Windows-1252 text from a text file's bytes: a UTF-8 or UTF-16 byte-order mark, or UTF-16
/// without one, decides, then well-formed UTF-8 is taken as such, and anything else as
/// Windows-1252 already.
std::string DecodeTextFile(std::string_view Bytes);

/// The code pages a Visual Basic project file may be written in: that of the Windows it was
/// written on. Windows-1252 first, then the East-Asian double-byte ones (Japanese, Simplified
/// Chinese, Korean, Traditional Chinese), then the other single-byte Windows ones.
enum class TCodePage {
    cp1252,
    cp932,
    cp936,
    cp949,
    cp950,
    cp1250,
    cp1251,
    cp1253,
    cp1254,
    cp1255,
    cp1256,
    cp1257,
    cp1258
};
inline constexpr TCodePage WindowsCodePages[] = {
    TCodePage::cp1252, TCodePage::cp932,  TCodePage::cp936,  TCodePage::cp949,  TCodePage::cp950,
    TCodePage::cp1250, TCodePage::cp1251, TCodePage::cp1253, TCodePage::cp1254, TCodePage::cp1255,
    TCodePage::cp1256, TCodePage::cp1257, TCodePage::cp1258};
inline constexpr std::size_t CodePageCount = std::size(WindowsCodePages);
/// UTF-8 from Bytes in Page into Utf8; false (Utf8 then unspecified) when Bytes are not text in
/// that code page (a byte it leaves undefined, a double-byte character cut short).
bool CodePageToUtf8(std::string_view Bytes, TCodePage Page, std::string& Utf8);
/// Bytes in Page from UTF-8 into Bytes; false when a character has no form in that code page.
bool Utf8ToCodePage(std::string_view Utf8, TCodePage Page, std::string& Bytes);
