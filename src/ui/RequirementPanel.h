#pragma once

// The centre of the main window: above, the requirements of the active Baustein
// ("Anforderungen") with the target's progress, the assigned Bausteine, the status
// filter, the routing slip and the grid; below, the detail of the active requirement
// with its text, assessment fields and measures. The panel is the splitter between the
// two and owns their widgets; the window fills them.

#include <QSplitter>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTextEdit;
class TReviewPanel;

class TRequirementPanel : public QSplitter
{
    Q_OBJECT

  public:
    explicit TRequirementPanel(QWidget *AParent = nullptr);

    void ShowTargetProgress(const QString &AText, int APercent, bool ABarVisible);
    // Empties the grid, the requirement text, the assessment fields and the measures.
    void ClearRequirementView();
    QList<QWidget *> FilterControls() const;
    QList<QWidget *> DetailControls() const;

    QGroupBox *grpRequirements = nullptr;
    QLabel *lblTargetProgress = nullptr;
    QProgressBar *pbTargetProgress = nullptr;
    QLabel *lblBaustein = nullptr;
    QComboBox *cboAssignedBausteine = nullptr;
    QLabel *lblReqStatusFilter = nullptr;
    QCheckBox *chkReqFilterOpen = nullptr;
    QCheckBox *chkReqFilterPartial = nullptr;
    QCheckBox *chkReqFilterFulfilled = nullptr;
    QCheckBox *chkReqFilterNotApplicable = nullptr;
    TReviewPanel *FReviewPanel = nullptr;
    QTableWidget *sgRequirements = nullptr;

    QWidget *pnlDetail = nullptr;
    QLabel *lblRequirementText = nullptr;
    QTextEdit *reRequirementText = nullptr;
    QLabel *lblStatus = nullptr;
    QComboBox *cboAssessmentStatus = nullptr;
    QLabel *lblResponsible = nullptr;
    QPlainTextEdit *memAssessmentNote = nullptr;
    QLineEdit *edtResponsible = nullptr;
    QCheckBox *chkHasDueDate = nullptr;
    QDateEdit *dtpDueDate = nullptr;
    QLabel *lblAssessmentNote = nullptr;
    QPushButton *btnExpandNote = nullptr;
    QGroupBox *grpMeasures = nullptr;
    QTableWidget *sgMeasures = nullptr;
    QPushButton *btnAddMeasure = nullptr;
    QPushButton *btnEditMeasure = nullptr;
    QPushButton *btnDeleteMeasure = nullptr;

  private:
    QGroupBox *BuildRequirementGroup();
    QLayout *BuildBausteinRow();
    QWidget *BuildDetailPanel();
    QLayout *BuildAssessmentFields();
    QGroupBox *BuildMeasureGroup();
};
