// quorvex-mdbread <database file> [<seconds>]: reads what the database engine needs from an Access
// file with libmdb and writes it as a snapshot (platform/dao/Snapshot.h) to file descriptor 3, or to
// standard output when 3 is not open. It runs in a process of its own because libmdb can loop
// forever or crash on a damaged file and prints to both standard streams; the engine gives it a
// time limit and reads only descriptor 3. No locale is set: libmdb's number handling needs "C".

#include "platform/mdbread/Reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <set>
#include <sys/resource.h>
#include <unistd.h>

namespace dao::mdbread {

void Reader::Run(SnapshotWriter& W) {
    std::vector<CatalogObject> Objects;
    ReadCatalog(Objects);
    std::vector<TableRows> Tables;
    for (CatalogObject& O : Objects) {
        if (O.Type != kTableObject)
            continue;
        if (IsStoreTable(O.Name)) {
            try {
                ReadDefinition(O);
            } catch (const Failure& F) {
                O.HasDefinition = false;
                if (O.Name == "MSysModules2")
                    mLegacyFailure = F.Why;
                else
                    mStoreProblems.Note(FileProblem::StoreTable, O.Name, F.Why);
            }
            continue;
        }
        // The catalogue's queries need MSysQueries; any other table that cannot be read costs only
        // itself, and says why to whoever asks for it.
        const bool Queries = O.Name == "MSysQueries";
        try {
            ReadDefinition(O);
            for (const char* System : {"MSysQueries", "MSysIMEXSpecs", "MSysIMEXColumns"})
                if (O.Name == System) {
                    TableRows Rows;
                    if (ReadRows(O.Name, O.DefinitionPage(), Rows))
                        Tables.push_back(std::move(Rows));
                }
        } catch (const Failure& F) {
            if (Queries)
                throw;
            O.HasDefinition = false;
            O.Columns.clear();
            O.Damage = F.Why;
        }
    }
    // Every query has rows in MSysQueries (its kind at least): a query without any lost its
    // definition, or the catalogue lost the table itself, and is not read as an empty one.
    const auto Queries = std::find_if(Tables.begin(), Tables.end(),
                                      [](const TableRows& T) { return T.Name == "MSysQueries"; });
    std::set<std::int64_t> Defined;
    if (Queries != Tables.end())
        for (std::size_t C = 0; C < Queries->Columns.size(); ++C)
            if (g_ascii_strcasecmp(Queries->Columns[C].first.c_str(), "ObjectId") == 0)
                for (const std::vector<Variant>& Row : Queries->Rows)
                    try {
                        if (!Row[C].IsNull())
                            Defined.insert(Row[C].AsInteger());
                    } catch (const std::exception&) {
                        // a damaged file may give the column another type: no query's row
                    }
    for (CatalogObject& O : Objects)
        if (O.Type == kQueryObject && O.Damage.Empty() && !Defined.contains(O.Id))
            O.Damage = Cause::Damaged(Queries == Tables.end()
                                          ? "its catalogue lists queries, but no table MSysQueries"
                                          : "MSysQueries holds no row of it");
    for (const CatalogObject& O : Objects)
        W.Object(O);
    for (const TableRows& T : Tables)
        W.Table(T);
    W.Project(ReadProject(Objects));
}

namespace {

void Emit(const std::string& Text, int Fd) {
    for (std::size_t Done = 0; Done < Text.size();) {
        const ssize_t N = write(Fd, Text.data() + Done, Text.size() - Done);
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0)
            return;
        Done += static_cast<std::size_t>(N);
    }
}

} // namespace

} // namespace dao::mdbread

using namespace dao;
using namespace dao::mdbread;

int main(int argc, char** argv) {
    // Where the snapshot goes: descriptor 3 when the engine opened it, else standard output.
    const int Out = fcntl(3, F_GETFD) != -1 ? 3 : 1;
    std::string Text;
    SnapshotWriter W(Text);
    auto Finish = [&](int Code) {
        Emit(Text, Out);
        // _exit: no atexit handlers (libmdb's and the leak checker's) run after the snapshot is out.
        _exit(Code);
    };
    if (argc < 2 || argc > 3) {
        W.Error("usage: quorvex-mdbread <database file> [<seconds>]");
        Finish(2);
    }
    if (argc == 3)
        alarm(static_cast<unsigned>(std::max(1, std::atoi(argv[2]))));
#if !defined(__SANITIZE_ADDRESS__)
    const rlimit Memory{2048UL << 20, 2048UL << 20};
    setrlimit(RLIMIT_AS, &Memory);
#endif
    const JetHeader H = CheckJetFile(argv[1]);
    if (!H.Ok) {
        W.Error(H.NotDatabase ? "it is not an Access database" : H.Problem);
        Finish(1);
    }
    MdbHandle* Mdb = mdb_open(argv[1], MDB_NOFLAGS);
    if (!Mdb) {
        W.Error("it cannot be opened as an Access database");
        Finish(1);
    }
    try {
        W.Header(H.Version);
        Reader(Mdb, H).Run(W);
        W.End();
    } catch (const Failure& F) {
        Text.clear();
        W.Error(F.Why.Words());
        Finish(1);
    } catch (const std::exception& E) {
        Text.clear();
        W.Error(E.what());
        Finish(1);
    }
    Finish(0);
}
