#include "scanner/DocumentTree.h"

#include "platform/ui/ImageList.h"
#include "platform/ui/Text.h"
#include "scanmodel/ScanInfo.h"

#include <QHeaderView>
#include <QPainter>
#include <QTreeWidget>

namespace {
constexpr int ObjectRole = Qt::UserRole;
constexpr int ImageRole = Qt::UserRole + 1;
constexpr int StateRole = Qt::UserRole + 2;

bool NameFromDisk(const TScanInfo& Object) {
    return dynamic_cast<const TProjectInfo*>(&Object) != nullptr ||
           dynamic_cast<const TMDBInfo*>(&Object) != nullptr;
}

bool PathFromDisk(const TScanInfo& Object) {
    return NameFromDisk(Object) || dynamic_cast<const TModuleInfo*>(&Object) != nullptr ||
           dynamic_cast<const TMDBModuleInfo*>(&Object) != nullptr;
}
} // namespace

QString NodeName(const TScanInfo& Object) {
    return NameFromDisk(Object) ? FromFileName(Object.Name) : FromAnsi(Object.Name);
}

QString NodeFileName(const TScanInfo& Object) {
    return (PathFromDisk(Object) ? FromFileName(Object.Path) : FromAnsi(Object.Path)) + NodeName(Object);
}

TDocumentTree::TDocumentTree(QTreeWidget& Tree, const TImageList& Images, const TImageList& States)
    : mTree(Tree), mImages(Images), mStates(States) {
    // Names show whole, however narrow the tree: siblings often differ only in the middle
    // (FRMINVOICE.FRM, FRMMAIN.FRM). The column takes the width of its widest node and the tree
    // scrolls sideways; a node of a file names that file in full in its tool tip.
    mTree.setTextElideMode(Qt::ElideNone);
    mTree.header()->setStretchLastSection(false);
    mTree.header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

TScanInfo* TDocumentTree::Data(const QTreeWidgetItem* Node) {
    if (Node == nullptr)
        return nullptr;
    return reinterpret_cast<TScanInfo*>(Node->data(0, ObjectRole).value<quintptr>());
}

void TDocumentTree::SetData(QTreeWidgetItem* Node, TScanInfo* Object) {
    Node->setData(0, ObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(Object)));
}

int TDocumentTree::Image(const QTreeWidgetItem* Node) {
    return Node->data(0, ImageRole).toInt();
}

int TDocumentTree::State(const QTreeWidgetItem* Node) {
    return Node->data(0, StateRole).toInt();
}

void TDocumentTree::SetImage(QTreeWidgetItem* Node, int Image) const {
    Node->setData(0, ImageRole, Image);
    UpdateIcon(Node);
}

void TDocumentTree::SetState(QTreeWidgetItem* Node, int State) const {
    Node->setData(0, StateRole, State);
    UpdateIcon(Node);
}

void TDocumentTree::UpdateIcon(QTreeWidgetItem* Node) const {
    // Nodes share the few pictures their images and states make, each drawn once.
    const int S = State(Node), I = Image(Node);
    const auto Key = (static_cast<quint64>(static_cast<quint32>(S)) << 32) | static_cast<quint32>(I);
    auto It = mIcons.find(Key);
    if (It == mIcons.end()) {
        const int W = mImages.Width(), H = mImages.Height();
        QPixmap Icon(2 * W, H);
        Icon.fill(Qt::transparent);
        QPainter P(&Icon);
        if (S != NoState)
            P.drawPixmap(0, 0, mStates.Pixmap(S));
        P.drawPixmap(W, 0, mImages.Pixmap(I));
        P.end();
        It = mIcons.insert(Key, QIcon(Icon));
    }
    Node->setIcon(0, *It);
}

QTreeWidgetItem* TDocumentTree::AddNode(QTreeWidgetItem* Parent, TScanInfo* Object, int State) const {
    // Filled before it joins the tree, so that the tree hears of it once, not of every field.
    auto* Node = new QTreeWidgetItem;
    Node->setText(0, NodeName(*Object));
    if (!Object->Path.empty())
        Node->setToolTip(0, NodeFileName(*Object));
    SetData(Node, Object);
    Node->setData(0, ImageRole, Object->ImageIndex);
    Node->setData(0, StateRole, State);
    UpdateIcon(Node);
    if (Parent != nullptr)
        Parent->addChild(Node);
    else
        mTree.addTopLevelItem(Node);
    return Node;
}

QTreeWidgetItem* TDocumentTree::Root() const {
    return mTree.topLevelItemCount() > 0 ? mTree.topLevelItem(0) : nullptr;
}

QTreeWidgetItem* TDocumentTree::AddRoot(TQuorvex& Document) const {
    QTreeWidgetItem* Root = AddNode(nullptr, &Document);
    Root->setFlags(Root->flags() | Qt::ItemIsEditable);
    return Root;
}

void TDocumentTree::Clear() const {
    mTree.clear();
}

void TDocumentTree::Build(TQuorvex& Document) const {
    QTreeWidgetItem* Root = AddRoot(Document);
    for (Longint I = 0; I < Document.ProjectCount(); ++I) {
        TProjectInfo* Project = Document.GetProject(I);
        AddProjectChildren(AddNode(Root, Project), *Project);
        Document.PageIndex = pgQuorvex;
    }
    for (Longint I = 0; I < Document.MDBCount(); ++I) {
        TMDBInfo* MDB = Document.GetMDB(I);
        AddMDBChildren(AddNode(Root, MDB), *MDB);
        Document.PageIndex = pgQuorvex;
    }
    mTree.collapseAll();
    Root->setExpanded(true);
}

void TDocumentTree::AddProjectChildren(QTreeWidgetItem* Node, TProjectInfo& Project) const {
    for (Longint I = 0; I < Project.ModuleCount(); ++I) {
        TModuleInfo* Module = Project.GetModule(I);
        AddNode(Node, Module, StateImage(Module->Compliant()));
    }
    for (Longint I = 0; I < Project.VBXCount(); ++I)
        AddNode(Node, Project.GetVBX(I));
}

void TDocumentTree::AddMDBChildren(QTreeWidgetItem* Node, TMDBInfo& MDB) const {
    for (const TMDBObjectKind Kind : MDBObjectKinds)
        for (Longint I = 0; I < MDB.ObjectCount(Kind); ++I) {
            TMDBObjectInfo* Object = MDB.GetObject(Kind, I);
            AddNode(Node, Object, StateImage(Object->Compliant()));
        }
}
