#pragma once
// What makes a file an Access database the reader program may be given: the engine checks a file
// with this before it starts the reader, and the reader checks it again before libmdb opens it.
// With Snapshot.h, the one part of the file format that both sides of the process boundary share.

#include <string>
#include <string_view>

namespace dao {

/// Page kinds (the first byte of a page).
constexpr int kDataPage = 0x01;
constexpr int kDefinitionPage = 0x02;
constexpr int kUsageMapPage = 0x05;

/// What the first pages of a file say about it.
struct JetHeader {
    bool Ok = false;
    /// 0 Jet 3, 1 Jet 4, 2 and above the ACE formats.
    int Version = 0;
    int PageSize = 0;
    long long FileSize = 0;
    /// Why the file is refused, when it is; for a file that is no Access database, what it plainly is
    /// (NonDatabaseKind), which may be empty.
    std::string Problem;
    /// The file is no Access database at all.
    bool NotDatabase = false;
    /// The file is an Access database but damaged (rather than no Access database at all).
    bool Damaged = false;
};

/// Checks what libmdb would trust before it is handed the file: the signature of page 0, a known
/// version, a size that reaches the catalogue's definition page (2), and that page's kind. A
/// partial page at the end is no page: what lay on it is missing, as in a file cut before it.
JetHeader CheckJetFile(const std::string& FileName);

/// What a file that is no Access database plainly is, from its first bytes and its size: "the file
/// is empty", "it is a ZIP archive, such as ..." or "it is a text file"; "" when that is not plain.
std::string NonDatabaseKind(std::string_view Head, long long Size);

} // namespace dao
