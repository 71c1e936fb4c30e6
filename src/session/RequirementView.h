#pragma once

// What the requirements area of the main window shows, without widgets: one row of the
// requirements grid, and which detail controls the state allows.

#include "IsmsDomain.h"

struct TRequirementGridRow
{
    TRequirement Requirement;
    TRequirementAssessment Assessment;
    int MeasureCount = 0;
    bool Overdue = false;
};

struct TDetailEnabling
{
    // Status, responsible person and the due-date box.
    bool Fields = false;
    bool DueDate = false;
    bool NoteReadOnly = true;
    // "Umsetzung", or "Abweichungstext" for an inherited Baustein.
    QString NoteCaption;
    bool ExpandNote = false;
    bool AddOrDeleteMeasure = false;
    bool EditMeasure = false;
    // "Bearbeiten" when measures may be changed, else "Anzeigen".
    QString EditMeasureCaption;
};

// Input the window had to replace (a newer stored version, a save that failed): an
// assessment, or for an inherited Baustein the target's deviation text in Input.Note.
struct TKeptInput
{
    TRequirementAssessment Input;
    int BausteinId = 0;
    bool IsDeviation = false;
};

// The routing slip of the active Baustein as the panel above the grid shows it.
struct TReviewPanelView
{
    bool Visible = false;
    // "Laufzettel: Zur Prüfung · Prüfer: Name"; the hint carries a return's reason.
    QString Caption;
    QString Hint;
    bool Submit = false;
    bool Return = false;
    bool Accept = false;
    bool ReviewerList = false;
    // "Kein Prüfer" (id 0), then every member who may review.
    QVector<QPair<QString, int>> Reviewers;
    int AssignedReviewerId = 0;
    bool History = false;
};
