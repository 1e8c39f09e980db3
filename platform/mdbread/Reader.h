#pragma once
// The reader program's own pieces, shared by its source files: the checked page and table access
// over libmdb, and the reader that turns a file into a snapshot. Nothing outside the reader
// program includes this.

#include "platform/dao/Snapshot.h"
#include "platform/mdbread/AccessProject.h"
#include "platform/mdbread/JetFormat.h"

#include <mdbtools.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace dao::mdbread {

constexpr std::size_t kMaxRows = 500000;
constexpr std::size_t kMaxLongValue = 16 * 1024 * 1024;

/// Why a read failed: damage to the file (Damaged), or a part that cannot be had.
struct Failure {
    Cause Why;
};

[[noreturn]] inline void Damaged(const std::string& What) {
    throw Failure{Cause::Damaged(What)};
}

[[noreturn]] inline void Unreadable(const std::string& Why) {
    throw Failure{Cause::Of(Why)};
}

/// The file's pages, read one at a time beside the pages libmdb holds, to check what it would trust.
class PageFile {
public:
    PageFile(MdbHandle* Mdb, long long PageCount) : mMdb(Mdb), mPageCount(PageCount) {}

    long long Count() const { return mPageCount; }
    /// Page N, which What names in the message when it lies past the end of the file. The page
    /// stays valid until the next read of a page by this or by libmdb's page look-ups.
    std::string_view Read(std::uint32_t N, const std::string& What) {
        if (N >= mPageCount)
            Damaged(Format("page %u of %s lies past the end of the file", N, What));
        if (mdb_read_alt_pg(mMdb, N) != mMdb->fmt->pg_size)
            Unreadable(Format("page %u of %s cannot be read", N, What));
        return {reinterpret_cast<const char*>(mMdb->alt_pg_buf),
                static_cast<std::size_t>(mMdb->fmt->pg_size)};
    }

private:
    MdbHandle* mMdb;
    long long mPageCount;
};

/// A table opened from its definition page, without libmdb's catalogue.
class Table {
public:
    Table(MdbHandle* Mdb, const std::string& Name, unsigned long Page, long long PageCount) {
        std::memset(&mEntry, 0, sizeof mEntry);
        mEntry.mdb = Mdb;
        mEntry.object_type = MDB_TABLE;
        mEntry.table_pg = Page;
        std::snprintf(mEntry.object_name, sizeof mEntry.object_name, "%s", Name.c_str());
        mJet4 = !IS_JET3(Mdb);
        if (Page < 2 || static_cast<long long>(Page) >= PageCount)
            return;
        mTable = mdb_read_table(&mEntry);
        if (mTable && !mdb_read_columns(mTable)) {
            mdb_free_tabledef(mTable);
            mTable = nullptr;
        }
    }
    ~Table() {
        if (mTable)
            mdb_free_tabledef(mTable);
    }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    MdbTableDef* Def() const { return mTable; }
    /// Rows of the table are independent: a data page or a row that cannot be read is noted in
    /// Lost and left out, instead of failing the table.
    void KeepGoing(std::vector<Cause>* Lost) { mLost = Lost; }
    void CheckPages(PageFile& Pages, bool Rows);
    bool Fetch();
    void CheckAllRowsRead();
    unsigned Columns() const { return mTable ? mTable->num_cols : 0; }
    MdbColumn* Column(unsigned I) const {
        return static_cast<MdbColumn*>(g_ptr_array_index(mTable->columns, I));
    }
    int Find(const char* Name) const {
        for (unsigned I = 0; I < Columns(); ++I)
            if (g_ascii_strcasecmp(Column(I)->name, Name) == 0)
                return static_cast<int>(I);
        return -1;
    }

private:
    std::string What() const { return Format("table %s", mEntry.object_name); }
    /// The one place where a loss of rows is recorded: noted in Lost with KeepGoing, else the
    /// table fails with it.
    void Lose(Cause Why);

    MdbCatalogEntry mEntry;
    MdbTableDef* mTable = nullptr;
    bool mJet4 = false;
    /// Rows of the checked data pages that libmdb is to give (page, row), those it gave, and the
    /// deleted rows it gives too (sorted), which are no rows.
    std::vector<std::pair<std::uint32_t, unsigned>> mExpected, mFetched, mDeleted;
    /// With KeepGoing: what was left out, and the data pages whose rows were all left out.
    std::vector<Cause>* mLost = nullptr;
    std::vector<std::uint32_t> mLostPages;
};

class Reader {
public:
    Reader(MdbHandle* Mdb, const JetHeader& H)
        : mMdb(Mdb), mJet4(H.Version != 0), mPageSize(H.PageSize), mPageCount(H.FileSize / H.PageSize),
          mPages(Mdb, mPageCount) {}

    void Run(SnapshotWriter& W);

private:
    std::string_view Raw(MdbColumn* C) const;
    std::string LongValue(std::string_view Header, const MdbColumn* C) const;
    Variant Value(MdbColumn* C, bool ReadLongBinary) const;
    std::string Text(MdbColumn* C) const;
    void ReadCatalog(std::vector<CatalogObject>& Objects);
    void ReadDefinition(CatalogObject& O);
    /// With RowDamage, a row whose values cannot all be read is kept with Null in their place and
    /// why in (*RowDamage)[row]; RowDamage stays empty when every row was read.
    /// With Lost, a data page or row that cannot be read is left out and noted there.
    bool ReadRows(const std::string& Name, unsigned long Page, TableRows& Rows, bool LongBinary = false,
                  std::vector<Cause>* RowDamage = nullptr, std::vector<Cause>* Lost = nullptr);
    FileProject ReadProject(const std::vector<CatalogObject>& Objects);
    /// Alone: no table of the later layouts gave the project; MSysModules2 and MSysObjects hold all.
    void ReadLegacyObjects(const std::vector<CatalogObject>& Objects, FileProject& P, bool Alone);
    /// Names each form, report and module of the catalogue that the store table From neither gave
    /// nor named.
    void NameUnlisted(const std::vector<CatalogObject>& Objects, const std::string& From, FileProject& P);
    /// Names each form, report and module of the catalogue that the Access 95 layout lost.
    void NameLegacyLosses(const std::vector<CatalogObject>& Objects, const std::vector<Cause>& Lost,
                          FileProject& P);

    MdbHandle* mMdb;
    bool mJet4;
    int mPageSize;
    long long mPageCount;
    PageFile mPages;
    /// The controls of forms and reports without code in the Access 95 layout (MSysObjects' Lv).
    std::vector<LegacyObject> mLegacyDesigns;
    /// What of the tables that hold forms, reports and code could not be read, found while the
    /// catalogue was read: they open the project's notes.
    FileProject mStoreProblems;
    /// Forms and reports whose value in MSysObjects' Lv cannot be read: they are named only where
    /// no other table gave their design (Access 97 and later keep it in their object stores).
    FileProject mLegacyDesignProblems;
    /// Why the definition of MSysModules2 cannot be read: it costs only modules that the VBA
    /// project does not give.
    Cause mLegacyFailure;
};

/// The tables that hold forms, reports and code: damage there costs those objects, never the
/// tables, queries and import/export setups.
bool IsStoreTable(const std::string& Name);

/// Why rows of Table were left out, as one cause: the first few, and how many more.
Cause LostRows(const std::string& Table, const std::vector<Cause>& Lost);

} // namespace dao::mdbread
