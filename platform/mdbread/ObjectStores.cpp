// The tables that hold forms, reports and code in the Access 2000 and later layouts:
// MSysAccessStorage and the chunks of MSysAccessObjects.

#include "platform/mdbread/Reader.h"
#include "platform/rtl/TextCodec.h"

#include <algorithm>

namespace dao::mdbread {

Cause LostRows(const std::string& Table, const std::vector<Cause>& Lost) {
    constexpr std::size_t kShown = 3;
    std::string Why;
    for (std::size_t I = 0; I < Lost.size() && I < kShown; ++I)
        Why += (I ? "; " : "") + (Lost[I].FileDamaged() ? Lost[I].Damage : Lost[I].Words());
    if (Lost.size() > kShown)
        Why += Format("; and %zu more", Lost.size() - kShown);
    return Cause::Damaged(Format("rows of %s are missing (%s)", Table, Why));
}

FileProject Reader::ReadProject(const std::vector<CatalogObject>& Objects) {
    FileProject P;
    auto Lists = [&Objects](std::initializer_list<int> Types) {
        return std::any_of(Objects.begin(), Objects.end(), [Types](const CatalogObject& O) {
            return std::find(Types.begin(), Types.end(), O.Type) != Types.end();
        });
    };
    const ListedObjects Listed{Lists({kFormObject}), Lists({kReportObject}),
                               Lists({kFormObject, kReportObject, kModuleObject})};
    // Access 2002 and later keep the objects in MSysAccessStorage (a file may still have an old
    // MSysAccessObjects beside it); Access 97 and 2000 in the chunks of MSysAccessObjects.
    bool Read = false, Unreadable = false;
    std::string From;
    for (const char* Name : {"MSysAccessStorage", "MSysAccessObjects"}) {
        const auto Source = std::find_if(Objects.begin(), Objects.end(), [Name](const CatalogObject& O) {
            return O.Type == kTableObject && O.Name == Name;
        });
        if (Source == Objects.end())
            continue;
        if (!Source->HasDefinition) {
            Unreadable = true; // noted in mStoreProblems
            continue;
        }
        // Rows are independent: a row or page that cannot be read costs what lay in it.
        std::vector<Cause> Lost;
        try {
            TableRows Rows;
            std::vector<Cause> Damage;
            ReadRows(Source->Name, Source->DefinitionPage(), Rows, true, &Damage, &Lost);
            if (Rows.Rows.empty() && Lost.empty())
                continue;
            const std::vector<StorageRow> Storage = StorageRows(Rows, Damage);
            Rows = {};
            P = Source->Name == "MSysAccessStorage"
                    ? ReadAccessProject(StorageTree(Storage), Listed)
                    : ReadChunkedProject(Storage, mJet4 ? kJet4Chunk : kJet3Chunk, Listed);
        } catch (const AccessFileError& E) {
            P.Note(FileProblem::Objects, {}, E.Why(), E.Statement());
        } catch (const Failure& F) {
            P.Note(FileProblem::StoreTable, Source->Name, F.Why);
        }
        if (!Lost.empty())
            NoteCause(P, LostRows(Source->Name, Lost));
        Read = true;
        From = Source->Name;
        break;
    }
    // Access 2000 and later keep every form, report and module there; without that table (its
    // catalogue row damaged, or every row of it lost) nothing of them is known, not even that a
    // form has no code. Files of the Access 95 layout keep them in MSysObjects and MSysModules2.
    const bool Legacy = std::any_of(Objects.begin(), Objects.end(), [](const CatalogObject& O) {
        return O.Type == kTableObject && O.Name == "MSysModules2";
    });
    if (!Read && !Unreadable && (mJet4 || (!Legacy && mLegacyDesigns.empty())) && Listed.Code)
        P.Note(
            FileProblem::StoreTable, {},
            Cause::Damaged(
                "its catalogue lists them, but no table MSysAccessStorage or MSysAccessObjects holds them"),
            "is missing");
    P.Problems.insert(P.Problems.begin(), mStoreProblems.Problems.begin(), mStoreProblems.Problems.end());
    ReadLegacyObjects(Objects, P, !Read && Legacy);
    if (Read)
        NameUnlisted(Objects, From, P);
    return P;
}

void Reader::NameUnlisted(const std::vector<CatalogObject>& Objects, const std::string& From,
                          FileProject& P) {
    // Damage that leaves the store readable can still change what it says (a sector chain sent
    // into another stream, a name overwritten): what the catalogue lists that the store neither
    // gave nor named is lost, and named, unless a note on the whole list already covers it.
    auto Covered = [&P](FileProblem::Subjects Subject, const std::string& Name) {
        return std::any_of(P.Problems.begin(), P.Problems.end(), [&](const FileProblem& N) {
            if (!N.Name.empty())
                return N.Subject == Subject && SameText(N.Name, Name);
            return N.Subject == Subject || N.Subject == FileProblem::Objects ||
                   N.Subject == FileProblem::StoreTable ||
                   (N.Subject == FileProblem::Designs && Subject != FileProblem::Module);
        });
    };
    auto Has = [](const auto& Items, const std::string& Name) {
        return std::any_of(Items.begin(), Items.end(),
                           [&Name](const auto& I) { return SameText(I.Name, Name); });
    };
    for (const CatalogObject& O : Objects) {
        // Access's temporary objects ("~TMPCLP…") may be listed with nothing stored for them.
        if (O.Name.starts_with('~'))
            continue;
        bool Given = false;
        FileProblem::Subjects Subject = FileProblem::Module;
        if (O.Type == kFormObject) {
            Subject = FileProblem::Form;
            Given = Has(P.Forms, O.Name);
        } else if (O.Type == kReportObject) {
            Subject = FileProblem::Report;
            Given = Has(P.Reports, O.Name);
        } else if (O.Type == kModuleObject) {
            Given = Has(P.Modules, O.Name);
        } else {
            continue;
        }
        if (!Given && !Covered(Subject, O.Name))
            P.Note(Subject, O.Name, Cause::Damaged(From + " holds no readable copy of it"));
    }
}

} // namespace dao::mdbread
