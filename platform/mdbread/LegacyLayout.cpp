// The Access 95 layout: modules (with the designs of forms and reports that have code) in
// MSysModules2, the designs of forms and reports without code in MSysObjects.

#include "platform/mdbread/Reader.h"
#include "platform/rtl/TextCodec.h"

#include <algorithm>

namespace dao::mdbread {

void Reader::ReadLegacyObjects(const std::vector<CatalogObject>& Objects, FileProject& P, bool Alone) {
    // The modules of MSysModules2 count where the VBA project did not give them.
    const auto ProjectNote = [](const FileProblem& Problem) {
        return Problem.Subject == FileProblem::Module && Problem.Name.empty();
    };
    const bool Needed = P.Modules.empty() || std::any_of(P.Problems.begin(), P.Problems.end(), ProjectNote);
    std::vector<Cause> Lost;
    bool ReadWhole = false;
    std::vector<LegacyObject> Legacy;
    const auto Table = std::find_if(Objects.begin(), Objects.end(), [](const CatalogObject& O) {
        return O.Type == kTableObject && O.HasDefinition && O.Name == "MSysModules2";
    });
    if (Table != Objects.end()) {
        try {
            TableRows Rows;
            ReadRows(Table->Name, Table->DefinitionPage(), Rows, true, nullptr, &Lost);
            auto Column = [&Rows](const char* Name) {
                for (std::size_t I = 0; I < Rows.Columns.size(); ++I)
                    if (SameText(Rows.Columns[I].first, Name))
                        return static_cast<int>(I);
                return -1;
            };
            const int Name = Column("Name"), Type = Column("Type"), Module = Column("Module"),
                      TypeInfo = Column("TypeInfo");
            if (Name < 0 || Type < 0 || Module < 0)
                Unreadable("it has no Name, Type or Module column");
            auto Bytes = [](const Variant& V) {
                if (V.IsNull() || V.IsText())
                    return std::string();
                const std::vector<std::uint8_t>& B = V.AsBytes();
                return std::string(B.begin(), B.end());
            };
            for (const std::vector<Variant>& Row : Rows.Rows) {
                const Variant& TypeValue = Row[static_cast<std::size_t>(Type)];
                const int Kind = TypeValue.IsNull() ? 0 : static_cast<int>(TypeValue.AsInteger());
                LegacyObject O;
                O.Name = VarToStr(Row[static_cast<std::size_t>(Name)]);
                const std::string_view Prefix =
                    Kind == kLegacyFormModule ? kFormModulePrefix : kReportModulePrefix;
                if (Kind == kLegacyStandardModule)
                    O.Kind = LegacyObject::Module;
                else if ((Kind == kLegacyFormModule || Kind == kLegacyReportModule) &&
                         O.Name.starts_with(Prefix)) {
                    O.Kind = Kind == kLegacyFormModule ? LegacyObject::Form : LegacyObject::Report;
                    O.Name.erase(0, Prefix.size());
                } else
                    continue;
                O.Code = Bytes(Row[static_cast<std::size_t>(Module)]);
                if (TypeInfo >= 0)
                    O.TypeInfo = Bytes(Row[static_cast<std::size_t>(TypeInfo)]);
                Legacy.push_back(std::move(O));
            }
            ReadWhole = Lost.empty();
        } catch (const Failure& F) {
            Lost = {F.Why};
        }
    }
    Legacy.insert(Legacy.end(), mLegacyDesigns.begin(), mLegacyDesigns.end());
    const bool Supplied =
        std::any_of(Legacy.begin(), Legacy.end(), [](const LegacyObject& O) { return !O.Code.empty(); });
    AddLegacyObjects(Legacy, P);
    // Read whole, MSysModules2 holds every module (Access 97 keeps each in both tables): what the
    // VBA project lost is not lost, and what the other application objects lost costs the forms'
    // and reports' designs only.
    if (Supplied && ReadWhole)
        for (auto It = P.Problems.begin(); It != P.Problems.end();) {
            if (ProjectNote(*It)) {
                It = P.Problems.erase(It);
                continue;
            }
            if (It->Subject != FileProblem::Form && It->Subject != FileProblem::Report &&
                It->Subject != FileProblem::Module && It->Subject != FileProblem::Designs)
                *It = {
                    FileProblem::Designs, {}, "cannot be read", Cause::Of(It->Sentence()), It->FileDamaged};
            ++It;
        }
    for (const FileProblem& Problem : mLegacyDesignProblems.Problems) {
        const std::vector<FileDesign>& Read = Problem.Subject == FileProblem::Form ? P.Forms : P.Reports;
        if (std::none_of(Read.begin(), Read.end(),
                         [&Problem](const FileDesign& D) { return SameText(D.Name, Problem.Name); }))
            P.Problems.push_back(Problem);
    }
    if (!mLegacyFailure.Empty())
        Lost = {mLegacyFailure};
    if (Alone) {
        NameLegacyLosses(Objects, Lost, P);
        return;
    }
    if (Needed && !Lost.empty())
        P.Note(FileProblem::Module, {}, LostRows("MSysModules2", Lost),
               "cannot be read whole from MSysModules2");
}

void Reader::NameLegacyLosses(const std::vector<CatalogObject>& Objects, const std::vector<Cause>& Lost,
                              FileProject& P) {
    // In the Access 95 layout a form or report without code keeps its design in MSysObjects; one
    // with code keeps design and code in its row of MSysModules2. A form the catalogue lists that
    // neither gave lost its row: its code and design are named. A form without code is not.
    const Cause Why =
        Lost.empty() ? Cause::Damaged("MSysModules2 holds no row of it") : LostRows("MSysModules2", Lost);
    auto Has = [](const auto& Items, const std::string& Name) {
        return std::any_of(Items.begin(), Items.end(),
                           [&Name](const auto& I) { return SameText(I.Name, Name); });
    };
    auto Named = [&P](FileProblem::Subjects Subject, const std::string& Name) {
        return std::any_of(P.Problems.begin(), P.Problems.end(), [&](const FileProblem& N) {
            return N.Subject == Subject && SameText(N.Name, Name);
        });
    };
    for (const CatalogObject& O : Objects) {
        if (O.Type == kModuleObject && !Has(P.Modules, O.Name) && !Named(FileProblem::Module, O.Name))
            P.Note(FileProblem::Module, O.Name, Why);
        if (O.Type != kFormObject && O.Type != kReportObject)
            continue;
        const bool Form = O.Type == kFormObject;
        const FileProblem::Subjects Kind = Form ? FileProblem::Form : FileProblem::Report;
        const std::string Module = DesignModuleName(Form, O.Name);
        if (Has(Form ? P.Forms : P.Reports, O.Name) || Named(Kind, O.Name) || Has(P.Modules, Module))
            continue;
        P.Note(Kind, O.Name, Why);
        P.Note(FileProblem::Module, Module, Why);
    }
}

} // namespace dao::mdbread
