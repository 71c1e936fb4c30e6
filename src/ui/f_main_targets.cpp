// The target-object tree: the information domain at the root, one layer node per type
// below it, and every target object below its parent. Choosing a node makes its
// target object the active one.

#include "f_main.h"

#include "AppContext.h"
#include "ReportService.h"
#include "TargetTree.h"

#include <QTreeWidget>

namespace {
// Layer nodes carry -1000 - the ordinal of their type, target nodes the target's id.
int LayerNodeData(TTargetObjectType AType)
{
    return -1000 - static_cast<int>(AType);
}

int NodeData(const QTreeWidgetItem *AItem)
{
    return AItem->data(0, Qt::UserRole).toInt();
}

QTreeWidgetItem *NewNode(const QString &ACaption, int AData)
{
    auto *item = new QTreeWidgetItem(QStringList{ACaption});
    item->setData(0, Qt::UserRole, AData);
    return item;
}

void AddNode(QTreeWidget *ATree, QTreeWidgetItem *AParent, QTreeWidgetItem *AItem)
{
    if (AParent)
        AParent->addChild(AItem);
    else
        ATree->addTopLevelItem(AItem);
}
} // namespace

QString TMainForm::TargetNodeCaption(const TTargetObject &AObject) const
{
    QString caption = TargetObjectCaption(AObject);
    const auto summary = FSummariesByTarget.constFind(AObject.Id);
    if (summary != FSummariesByTarget.constEnd())
        caption += TReportService::FormatTreeProgressSuffix(summary.value());
    return caption;
}

void TMainForm::LoadTargetTree(int APreferredId)
{
    tvTargets->setUpdatesEnabled(false);
    tvTargets->clear();
    if (HasProject()) {
        RefreshProjectProgress();
        const TTargetObjectList objects =
            FContext->TargetObjectRepository()->LoadTargetObjects(FActiveProject.Id);
        InsertTargetNodes(objects);
        if (tvTargets->topLevelItemCount() > 0) {
            const int choice = ChooseInitialTarget(objects, APreferredId);
            tvTargets->expandAll();
            SelectTarget(choice);
        }
    }
    tvTargets->setUpdatesEnabled(true);
}

void TMainForm::InsertTargetNodes(const TTargetObjectList &AObjects)
{
    QHash<int, QTreeWidgetItem *> nodes;
    QHash<int, QTreeWidgetItem *> layers;
    int scopeId = 0;
    auto insert = [&](const TTargetObject &AObject) {
        QTreeWidgetItem *parent = nullptr;
        if (scopeId > 0 && AObject.ParentId == scopeId && layers.contains(AObject.ObjType))
            parent = layers.value(AObject.ObjType);
        else
            parent = nodes.value(AObject.ParentId);
        QTreeWidgetItem *node = NewNode(TargetNodeCaption(AObject), AObject.Id);
        AddNode(tvTargets, parent, node);
        nodes.insert(AObject.Id, node);
        if (IsScopeRoot(AObject)) {
            scopeId = AObject.Id;
            for (TTargetObjectType type : LayerTypes()) {
                QTreeWidgetItem *layer = NewNode(LayerCaption(type), LayerNodeData(type));
                node->addChild(layer);
                layers.insert(type, layer);
            }
        }
    };
    // Parents may come after their children in the list: insert in passes.
    bool inserted = true;
    for (int pass = 0; inserted && pass <= AObjects.size(); ++pass) {
        inserted = false;
        for (const TTargetObject &object : AObjects) {
            if (!nodes.contains(object.Id) && (object.ParentId == 0 || nodes.contains(object.ParentId))) {
                insert(object);
                inserted = true;
            }
        }
    }
    // Objects whose parent is missing still show up, below the first root.
    for (const TTargetObject &object : AObjects) {
        if (nodes.contains(object.Id))
            continue;
        QTreeWidgetItem *node = NewNode(TargetNodeCaption(object), object.Id);
        AddNode(tvTargets, tvTargets->topLevelItem(0), node);
        nodes.insert(object.Id, node);
    }
}

int TMainForm::ChooseInitialTarget(const TTargetObjectList &AObjects, int APreferredId)
{
    int choice = APreferredId > 0 && FindTargetObject(AObjects, APreferredId).Id > 0 ? APreferredId : 0;
    if (choice == 0 || !TargetHasAssignments(choice)) {
        if (const int withAssignments = FindTargetWithAssignments(AObjects); withAssignments > 0)
            choice = withAssignments;
    }
    if (choice == 0) {
        for (const TTargetObject &object : AObjects) {
            if (object.ParentId == 0) {
                choice = object.Id;
                break;
            }
        }
    }
    if (choice == 0)
        choice = NodeData(tvTargets->topLevelItem(0));
    if (choice == 0)
        choice = FindRootScope(AObjects).Id;
    return choice;
}

bool TMainForm::TargetHasAssignments(int ATargetId)
{
    if (!HasProject() || ATargetId <= 0)
        return false;
    const QHash<int, TApplicabilityStatus> map =
        FContext->TargetObjectRepository()->LoadApplicabilityMap(FActiveProject.Id, ATargetId);
    return std::any_of(map.cbegin(), map.cend(), [](TApplicabilityStatus AStatus) {
        return AStatus == apRequired || AStatus == apPossible;
    });
}

int TMainForm::FindTargetWithAssignments(const TTargetObjectList &AObjects)
{
    int first = 0;
    for (const TTargetObject &object : AObjects) {
        if (!TargetHasAssignments(object.Id))
            continue;
        if (object.ObjType == totProcess)
            return object.Id;
        if (first == 0)
            first = object.Id;
    }
    return first;
}

void TMainForm::SelectTarget(int ATargetId)
{
    if (!HasProject() || ATargetId <= 0) {
        FActiveTarget = TTargetObject();
        FActiveBausteinId = 0;
        FApplicabilityMap.clear();
        LoadBausteinTree();
        ClearRequirementView();
        UpdateUiState();
        return;
    }
    FActiveTarget = TTargetObject();
    const TTargetObjectList objects =
        FContext->TargetObjectRepository()->LoadTargetObjects(FActiveProject.Id);
    const TTargetObject target = FindTargetObject(objects, ATargetId);
    if (target.Id == 0)
        return;
    FActiveTarget = target;
    SelectTargetNode(ATargetId);
    FApplicabilityMap =
        FContext->TargetObjectRepository()->LoadApplicabilityMap(FActiveProject.Id, ATargetId);
    FActiveBausteinId = 0;
    FActiveRequirementId = 0;
    const int remembered = FLastBausteinByTarget.value(ATargetId);
    if (IsAssignedBaustein(remembered))
        FActiveBausteinId = remembered;
    LoadBausteinTree();
    ClearRequirementView();
    UpdateUiState();
    SaveSessionState();
}

void TMainForm::SelectTargetNode(int ATargetId)
{
    FBlockTargetSelection = true;
    for (QTreeWidgetItemIterator it(tvTargets); *it; ++it) {
        const int data = NodeData(*it);
        if (data != 0 && data == ATargetId) {
            tvTargets->setCurrentItem(*it);
            break;
        }
    }
    FBlockTargetSelection = false;
}

bool TMainForm::IsAssignedBaustein(int ABausteinId) const
{
    const TApplicabilityStatus status = FApplicabilityMap.value(ABausteinId, apUndefined);
    return status == apRequired || status == apPossible;
}
