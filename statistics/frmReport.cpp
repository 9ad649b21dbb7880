#include "frmReport.h"

#include "StatisticsFonts.h"
#include "ReportFiles.h"
#include "platform/Launch.h"
#include "platform/ModalRunner.h"
#include "AppState.h"
#include "Statistics.h"
#include "badges.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QMenuBar>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace vv {

frmReport::frmReport(AppState& state, Statistics& owner)
    : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                           | Qt::WindowCloseButtonHint)
    , state_(state)
    , owner_(owner)
{
    setWindowTitle(QStringLiteral("Morvane-Software Vistrel-View - Image File Information Report "));
    setFont(designFont("Arial", 9.75));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    menuBar = new QMenuBar(this);
    mnuClose = menuBar->addAction(QStringLiteral("E&xit Report Screen"));
    mnuGenerateHTMLReport = menuBar->addAction(QStringLiteral("Generate &HTML Report"));
    mnuGenerateTextFile = menuBar->addAction(QStringLiteral("Generate &Text File"));
    mnuClose->setObjectName(QStringLiteral("mnuClose"));
    mnuGenerateHTMLReport->setObjectName(QStringLiteral("mnuGenerateHTMLReport"));
    mnuGenerateTextFile->setObjectName(QStringLiteral("mnuGenerateTextFile"));
    layout->setMenuBar(menuBar);

    grid_ = new stats::ReportGrid(this);
    Grid1 = new QTableView(this);
    Grid1->setModel(grid_);
    Grid1->setFont(designFont("Arial", 8.25));
    Grid1->verticalHeader()->hide();
    // One line per row: the rows can then be laid out without measuring each one.
    Grid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid1->verticalHeader()->setDefaultSectionSize(Grid1->fontMetrics().height() + 4);
    Grid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Grid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Grid1->horizontalHeader()->setHighlightSections(false);
    Grid1->setWordWrap(false);
    Grid1->setTextElideMode(Qt::ElideNone);
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(Grid1);

    connect(grid_, &stats::ReportGrid::columnWidthChanged, this, &frmReport::applyColumnWidth);
    connect(mnuClose, &QAction::triggered, this, &frmReport::mnuClose_Click);
    connect(mnuGenerateHTMLReport, &QAction::triggered, this, &frmReport::mnuGenerateHTMLReport_Click);
    connect(mnuGenerateTextFile, &QAction::triggered, this, &frmReport::mnuGenerateTextFile_Click);
}

frmReport::~frmReport() = default;

void frmReport::Form_Load()
{
    setWindowIcon(appIcon()); // the main window's icon
    grid_->load(stats::textWidthIn(font()));
    for (int c = 0; c < stats::kGridColumns; ++c)
        applyColumnWidth(c);
}

void frmReport::applyColumnWidth(int column)
{
    Grid1->setColumnWidth(column, int(std::lround(double(grid_->colWidth(column)) / stats::kTwipsPerPixel)));
}

void frmReport::showModal(QWidget* over)
{
    // Not made a child of the statistics window: the two are unloaded on their own schedules.
    // The modal loop keeps that window (and the main window) out of reach meanwhile.
    if (over)
        setWindowIcon(over->windowIcon());
    setWindowState(windowState() | Qt::WindowMaximized);
    platform::ModalRunner<frmReport>::show(*this);
}

void frmReport::mnuClose_Click()
{
    hide(); // the rows stay for the next showing
}

void frmReport::openReport(const QString& name)
{
    // The opener's answer is not used: a report it cannot open shows nothing.
    platform::openUrl(QUrl::fromLocalFile(state_.AppPath + name));
}

void frmReport::mnuGenerateHTMLReport_Click()
{
    openReport(stats::kHtmlReportName);
}

void frmReport::mnuGenerateTextFile_Click()
{
    // The name as the writer wrote it: names differ by case here.
    openReport(stats::kTextReportName);
}

void frmReport::closeEvent(QCloseEvent* e)
{
    // The close box unloads the window: a later scan starts a new grid with its header only.
    e->accept();
    QDialog::closeEvent(e);
    if (owner_.reportWindow().ifLoaded() == this)
        owner_.reportWindow().unload();
}

} // namespace vv
