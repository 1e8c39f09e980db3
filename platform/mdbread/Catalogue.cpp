// The catalogue (MSysObjects) and the tables it lists, read through libmdb with every page and
// row checked first: table definitions, the rows of system tables and the values of their columns.

#include "platform/mdbread/Reader.h"
#include "platform/rtl/TextCodec.h"

#include <algorithm>

namespace dao::mdbread {

/// Checks the pages that libmdb reads for this table, so that damage fails the read instead of
/// quietly leaving rows out: the chain of definition pages and, with Rows, the usage map and each
/// data page it lists (a data page of this table whose row offsets fit the page).
void Table::CheckPages(PageFile& Pages, bool Rows) {
    auto U32At = [](std::string_view P, std::size_t At) {
        std::uint32_t V = 0;
        if (At + 4 <= P.size())
            std::memcpy(&V, P.data() + At, 4);
        return V;
    };
    std::uint32_t Page = static_cast<std::uint32_t>(mEntry.table_pg), MapRow = 0;
    for (long long Hops = 0; Page != 0; ++Hops) {
        const std::string_view P = Pages.Read(Page, What());
        if (static_cast<std::uint8_t>(P[0]) != kDefinitionPage || Hops >= Pages.Count())
            Damaged(Format("page %u of %s is not a table definition page", Page, What()));
        if (Hops == 0)
            MapRow = U32At(P, mEntry.mdb->fmt->tab_usage_map_offset);
        Page = PageOwner(P); // the next page of the definition, 0 after the last
    }
    if (!mTable)
        Damaged(Format("the definition of %s cannot be read", What()));
    for (unsigned I = 0; I < Columns(); ++I) {
        const MdbColumn* C = Column(I);
        if (C->name[0] == '\0')
            Damaged(Format("the definition of %s is damaged", What()));
        // A flipped type or size would be read silently as another column, or past its value.
        if (const std::string Problem = ColumnProblem(C->col_type, C->col_size); !Problem.empty())
            Damaged(Format("the definition of %s is damaged (column %s: %s)", What(), C->name, Problem));
    }
    if (!Rows)
        return;
    // The usage map is a row of a data page; libmdb takes whatever lies there.
    std::vector<PageRow> Slots;
    const unsigned char* Map = mTable->usage_map;
    const std::size_t MapSize = mTable->map_sz;
    {
        const std::string_view P = Pages.Read(MapRow >> 8, What());
        const std::string Problem = ReadPageRows(P, mJet4, Slots);
        if (!Problem.empty() || (MapRow & 0xFF) >= Slots.size() || MapSize < 1 || Map[0] > 1 ||
            static_cast<std::size_t>(Slots[MapRow & 0xFF].End - Slots[MapRow & 0xFF].Start) != MapSize ||
            std::memcmp(P.data() + Slots[MapRow & 0xFF].Start, Map, MapSize) != 0)
            Damaged(Format("the usage map of %s is damaged", What()));
    }
    for (std::size_t At = 1; Map[0] == 1 && At + 4 <= MapSize; At += 4) {
        std::uint32_t MapPage;
        std::memcpy(&MapPage, Map + At, 4);
        if (MapPage != 0 && static_cast<std::uint8_t>(Pages.Read(MapPage, What())[0]) != kUsageMapPage)
            Damaged(Format("page %u of %s is not a usage map page", MapPage, What()));
    }
    // Row slots: 0x4000 a pointer to the place a row that grew out of its page moved to (libmdb
    // passes over it); 0x8000 the row at such a place, or, when no pointer leads to it, a deleted
    // row. libmdb reads every row flagged 0x8000; deleted ones are passed over here, whatever
    // their bytes hold.
    std::vector<std::pair<std::uint32_t, std::vector<PageRow>>> DataPages;
    mDeleted.clear();
    std::vector<std::uint32_t> Moved; // page and row where rows flagged as moved went
    for (gint32 Next = 0;
         (Next = mdb_map_find_next(mTable->entry->mdb, mTable->usage_map, static_cast<unsigned>(MapSize),
                                   static_cast<guint32>(Next))) != 0;) {
        if (Next < 0)
            Damaged(Format("the usage map of %s is damaged", What()));
        const auto N = static_cast<std::uint32_t>(Next);
        std::string_view P;
        try {
            P = Pages.Read(N, What());
            const std::string Problem = ReadPageRows(P, mJet4, Slots);
            const bool BadRows =
                std::any_of(Slots.begin(), Slots.end(), [](const PageRow& R) { return R.Bad; });
            if (!Problem.empty() && (!mLost || !BadRows))
                Damaged(Format("page %u of %s is damaged: %s", N, What(), Problem));
            // Rows are independent: a row whose offset does not fit costs only that row.
            for (std::size_t R = 0; R < Slots.size(); ++R)
                if (Slots[R].Bad) {
                    Lose(Cause::Damaged(Format("row %zu of page %u of %s is damaged", R, N, What())));
                    mDeleted.emplace_back(N, static_cast<unsigned>(R));
                }
            if (PageOwner(P) != mEntry.table_pg)
                Damaged(Format("page %u listed by %s belongs to another table", N, What()));
        } catch (const Failure& F) {
            Lose(F.Why);
            mLostPages.push_back(N);
            continue;
        }
        for (const PageRow& R : Slots)
            if (R.Flags == 0x4000)
                Moved.push_back(R.End - R.Start >= 4 ? U32At(P, static_cast<std::size_t>(R.Start)) : 0);
        DataPages.emplace_back(N, Slots);
    }
    std::vector<std::pair<std::uint32_t, unsigned>> Targets;
    for (const std::uint32_t To : Moved) {
        const bool Outside = (To >> 8) >= Pages.Count();
        const std::string_view P = Outside ? std::string_view() : Pages.Read(To >> 8, What());
        if (Outside || !ReadPageRows(P, mJet4, Slots).empty() || PageOwner(P) != mEntry.table_pg ||
            (To & 0xFF) >= Slots.size() || Slots[To & 0xFF].Flags != 0x8000) {
            Lose(Cause::Damaged(
                Format("a moved row of %s points at page %u, which does not hold it", What(), To >> 8)));
            continue;
        }
        Targets.emplace_back(To >> 8, To & 0xFF);
    }
    std::sort(Targets.begin(), Targets.end());
    for (const auto& [N, Rows] : DataPages)
        for (std::size_t R = 0; R < Rows.size(); ++R) {
            const std::pair<std::uint32_t, unsigned> Key(N, static_cast<unsigned>(R));
            if ((Rows[R].Flags & 0x4000) || Rows[R].End <= Rows[R].Start)
                continue;
            if ((Rows[R].Flags & 0x8000) && !std::binary_search(Targets.begin(), Targets.end(), Key))
                mDeleted.push_back(Key);
            else
                mExpected.push_back(Key);
        }
    std::sort(mDeleted.begin(), mDeleted.end());
    std::sort(mLostPages.begin(), mLostPages.end());
}

/// mdb_fetch_row, passing over deleted rows, noting which row of which page it gave and checking
/// that row's frame.
bool Table::Fetch() {
    while (mdb_fetch_row(mTable)) {
        const unsigned Row = mTable->cur_row - 1;
        const std::pair<std::uint32_t, unsigned> Key(mTable->cur_phys_pg, Row);
        if (std::binary_search(mDeleted.begin(), mDeleted.end(), Key) ||
            std::binary_search(mLostPages.begin(), mLostPages.end(), Key.first))
            continue;
        int Start = 0;
        std::size_t Size = 0;
        if (mdb_find_row(mEntry.mdb, static_cast<int>(Row), &Start, &Size) != 0 ||
            !RowFrameFits({reinterpret_cast<const char*>(mEntry.mdb->pg_buf) + (Start & 0x1FFF), Size}, mJet4,
                          mTable->num_cols, mTable->num_var_cols)) {
            Lose(Cause::Damaged(
                Format("row %u of page %u of %s is damaged", Row, mTable->cur_phys_pg, What())));
            mFetched.push_back(Key);
            continue;
        }
        mFetched.push_back(Key);
        return true;
    }
    return false;
}

void Table::CheckAllRowsRead() {
    std::sort(mFetched.begin(), mFetched.end());
    for (const auto& [Page, Row] : mExpected)
        if (!std::binary_search(mFetched.begin(), mFetched.end(), std::make_pair(Page, Row)))
            Lose(Cause::Damaged(Format("row %u of page %u of %s cannot be read", Row, Page, What())));
}

void Table::Lose(Cause Why) {
    if (!mLost)
        throw Failure{std::move(Why)};
    mLost->push_back(std::move(Why));
}

/// The tables that hold forms, reports and code: damage there costs those objects, never the
/// tables, queries and import/export setups.
bool IsStoreTable(const std::string& Name) {
    for (const char* Store : {"MSysAccessStorage", "MSysAccessObjects", "MSysModules", "MSysModules2"})
        if (Name == Store)
            return true;
    return false;
}

std::string_view Reader::Raw(MdbColumn* C) const {
    // After mdb_fetch_row the current data page is in pg_buf and every column knows where its
    // value lies; a value that would reach past the page is damage.
    if (C->cur_value_len <= 0)
        return {};
    if (C->cur_value_start < 0 || C->cur_value_start + C->cur_value_len > mPageSize)
        Damaged(Format("a value of column %s of table %s lies outside its page", C->name, C->table->name));
    return std::string_view(reinterpret_cast<const char*>(mMdb->pg_buf) + C->cur_value_start,
                            static_cast<std::size_t>(C->cur_value_len));
}

std::string Reader::LongValue(std::string_view Header, const MdbColumn* C) const {
    // A memo or OLE value: 12 bytes of length and flags, page and row, then the data itself when
    // inline (flag 0x80), or one row elsewhere (0x40), or a chain of rows each starting with the
    // page and row of the next. A value that its rows do not hold in full is damage.
    auto Broken = [C]() {
        Damaged(Format("a long value of column %s of table %s is damaged", C->name, C->table->name));
    };
    if (Header.size() < 12)
        Broken();
    auto U32 = [](const char* P) {
        std::uint32_t V;
        std::memcpy(&V, P, 4);
        return V;
    };
    const std::uint32_t LengthFlags = U32(Header.data());
    const std::size_t Length = std::min<std::size_t>(LengthFlags & 0x3FFFFFFF, kMaxLongValue);
    if (LengthFlags & 0x80000000) {
        if (Length > Header.size() - 12)
            Broken();
        return std::string(Header.substr(12, Length));
    }
    int PageRow = static_cast<int>(U32(Header.data() + 4));
    // One row of a data page, or nothing when the page or the row cannot hold it.
    auto Row = [this, &PageRow]() -> std::string_view {
        void* Buf = nullptr;
        int Offset = 0;
        std::size_t Size = 0;
        if ((PageRow >> 8) <= 0 || (PageRow >> 8) >= mPageCount ||
            mdb_find_pg_row(mMdb, PageRow, &Buf, &Offset, &Size) != 0 ||
            static_cast<const unsigned char*>(Buf)[0] != kDataPage ||
            Offset + Size > static_cast<std::size_t>(mPageSize))
            return {};
        return {static_cast<const char*>(Buf) + Offset, Size};
    };
    std::string Out;
    if (LengthFlags & 0x40000000) {
        const std::string_view R = Row();
        if (R.size() < Length)
            Broken();
        return std::string(R.substr(0, Length));
    }
    for (long long Hops = 0; Out.size() < Length; ++Hops) {
        const std::string_view R = Row();
        if (R.size() < 4 || Hops >= mPageCount)
            Broken();
        Out.append(R.substr(4, std::min(R.size() - 4, Length - Out.size())));
        PageRow = static_cast<int>(U32(R.data()));
    }
    return Out;
}

Variant Reader::Value(MdbColumn* C, bool ReadLongBinary) const {
    if (C->col_type == MDB_BOOL)
        return Variant(C->cur_value_len == 0); // Booleans live in the null mask: set means False
    const std::string_view R = Raw(C);
    if (R.empty())
        return Variant::Null();
    switch (C->col_type) {
    case MDB_MEMO:
        return Variant(DecodeJetText(LongValue(R, C), mJet4));
    case MDB_OLE: {
        if (!ReadLongBinary)
            return Variant::Null();
        const std::string Data = LongValue(R, C);
        return Variant::Bytes(std::vector<std::uint8_t>(Data.begin(), Data.end()));
    }
    case MDB_NUMERIC:
        return Variant::Null();
    default:
        return JetValue(C->col_type, R, mJet4);
    }
}

std::string Reader::Text(MdbColumn* C) const {
    const Variant V = Value(C, false);
    return V.IsText() ? V.AsString() : std::string();
}

void Reader::ReadCatalog(std::vector<CatalogObject>& Objects) {
    Table T(mMdb, "MSysObjects", 2, mPageCount);
    T.CheckPages(mPages, true);
    const int Id = T.Find("Id"), ParentId = T.Find("ParentId"), Name = T.Find("Name"), Type = T.Find("Type"),
              Flags = T.Find("Flags"), Created = T.Find("DateCreate"), Updated = T.Find("DateUpdate"),
              Connect = T.Find("Connect"), Database = T.Find("Database"), Foreign = T.Find("ForeignName"),
              LvProp = T.Find("LvProp"), Lv = T.Find("Lv");
    if (Id < 0 || Name < 0 || Type < 0)
        Unreadable("its catalogue has no Id, Name or Type column");
    auto Col = [&T](int I) { return I < 0 ? nullptr : T.Column(static_cast<unsigned>(I)); };
    mdb_rewind_table(T.Def());
    while (T.Fetch()) {
        if (Objects.size() >= kMaxRows)
            Unreadable("its catalogue holds too many rows");
        CatalogObject O;
        const Variant IdValue = Value(Col(Id), false);
        const Variant TypeValue = Value(Col(Type), false);
        if (IdValue.IsNull() || TypeValue.IsNull())
            continue;
        O.Id = static_cast<std::int32_t>(IdValue.AsInteger());
        O.Type = static_cast<int>(TypeValue.AsInteger());
        O.Name = Text(Col(Name));
        if (ParentId >= 0) {
            const Variant V = Value(Col(ParentId), false);
            O.ParentId = V.IsNull() ? 0 : static_cast<std::int32_t>(V.AsInteger());
        }
        if (Flags >= 0) {
            const Variant V = Value(Col(Flags), false);
            O.Flags = V.IsNull() ? 0 : static_cast<std::int32_t>(V.AsInteger());
        }
        O.DateCreate = Created >= 0 ? Value(Col(Created), false) : Variant::Null();
        O.DateUpdate = Updated >= 0 ? Value(Col(Updated), false) : Variant::Null();
        if (Connect >= 0)
            O.Connect = Text(Col(Connect));
        if (Database >= 0)
            O.Database = Text(Col(Database));
        if (Foreign >= 0)
            O.ForeignName = Text(Col(Foreign));
        // Stored properties that cannot be read cost only their object, which says so when used.
        if (LvProp >= 0) {
            try {
                const std::string_view R = Raw(Col(LvProp));
                if (!R.empty())
                    O.Properties = ParseLvProp(LongValue(R, Col(LvProp)), mJet4, &O.Damage.Reason);
            } catch (const Failure& F) {
                O.Damage = F.Why;
            }
        }
        // Forms and reports of the Access 95 layout keep their controls in Lv.
        if (Lv >= 0 && (O.Type == kFormObject || O.Type == kReportObject)) {
            const bool Form = O.Type == kFormObject;
            try {
                const std::string_view R = Raw(Col(Lv));
                std::string Data = R.empty() ? std::string() : LongValue(R, Col(Lv));
                if (IsTypeInfo(Data))
                    mLegacyDesigns.push_back(
                        {Form ? LegacyObject::Form : LegacyObject::Report, O.Name, {}, std::move(Data)});
            } catch (const Failure& F) {
                mLegacyDesignProblems.Note(Form ? FileProblem::Form : FileProblem::Report, O.Name, F.Why);
            }
        }
        Objects.push_back(std::move(O));
    }
    T.CheckAllRowsRead();
}

void Reader::ReadDefinition(CatalogObject& O) {
    Table T(mMdb, O.Name, O.DefinitionPage(), mPageCount);
    T.CheckPages(mPages, false);
    O.HasDefinition = true;
    O.RecordCount = T.Def()->num_rows;
    for (unsigned I = 0; I < T.Columns(); ++I) {
        MdbColumn* C = T.Column(I);
        ColumnInfo Info;
        Info.Name = Utf8ToCp1252(C->name);
        Info.Type = C->col_type;
        Info.Size = C->col_size;
        if (mJet4 && (C->col_type == MDB_TEXT || C->col_type == MDB_MEMO))
            Info.Size /= 2;
        Info.Flags = (C->is_fixed ? 1 : 0) | (C->is_long_auto ? 4 : 0);
        O.Columns.push_back(std::move(Info));
    }
}

bool Reader::ReadRows(const std::string& Name, unsigned long Page, TableRows& Rows, bool LongBinary,
                      std::vector<Cause>* RowDamage, std::vector<Cause>* Lost) {
    Table T(mMdb, Name, Page, mPageCount);
    T.KeepGoing(Lost);
    T.CheckPages(mPages, true);
    Rows.Name = Name;
    for (unsigned I = 0; I < T.Columns(); ++I)
        Rows.Columns.emplace_back(Utf8ToCp1252(T.Column(I)->name), T.Column(I)->col_type);
    mdb_rewind_table(T.Def());
    while (T.Fetch()) {
        if (Rows.Rows.size() >= kMaxRows)
            Unreadable(Format("its table %s holds too many rows", Name));
        std::vector<Variant> Row;
        Cause Damage;
        for (unsigned I = 0; I < T.Columns(); ++I) {
            // With RowDamage, a long value that cannot be read costs only what its row holds.
            try {
                Row.push_back(Value(T.Column(I), LongBinary));
            } catch (const Failure& F) {
                if (!RowDamage)
                    throw;
                Row.push_back(Variant::Null());
                Damage = F.Why;
            }
        }
        if (RowDamage && (!Damage.Empty() || !RowDamage->empty())) {
            RowDamage->resize(Rows.Rows.size());
            RowDamage->push_back(Damage);
        }
        Rows.Rows.push_back(std::move(Row));
    }
    T.CheckAllRowsRead();
    return true;
}

} // namespace dao::mdbread
