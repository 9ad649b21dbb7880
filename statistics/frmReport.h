#pragma once
// frmReport: the report window. Its grid shows the rows the statistics scans added, and its two
// menu commands open the report files with the desktop's opener.
#include "ReportGrid.h"

#include <QDialog>

class QAction;
class QMenuBar;
class QTableView;

namespace vv {

class AppState;
class Statistics;

class frmReport : public QDialog {
    Q_OBJECT
public:
    // Made by its owner on first use (a scan's start or "Show &Report"); unloading drops its
    // rows. The reports it opens lie in the state's program folder.
    frmReport(AppState& state, Statistics& owner);
    ~frmReport() override;

    // Shows the window modally, maximised, over the given window (tests drive it through
    // platform::ModalRunner<frmReport>).
    void showModal(QWidget* over);

    void Form_Load();
    void mnuClose_Click();
    void mnuGenerateHTMLReport_Click();
    void mnuGenerateTextFile_Click();

    stats::ReportGrid* grid() const { return grid_; }

    QMenuBar* menuBar = nullptr;
    QAction* mnuClose = nullptr;
    QAction* mnuGenerateHTMLReport = nullptr;
    QAction* mnuGenerateTextFile = nullptr;
    QTableView* Grid1 = nullptr;

protected:
    void closeEvent(QCloseEvent*) override;

private:
    void applyColumnWidth(int column);
    void openReport(const QString& name);
    stats::ReportGrid* grid_ = nullptr;
    AppState& state_;
    Statistics& owner_;
};

} // namespace vv
