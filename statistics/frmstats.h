#pragma once
// frmstats: the statistics window. It shows what a StatisticsJob counts while it walks a copy of
// the display list: the boxes by type, size class and colour class, the path in hand and the
// progress bar. The scan yields to the event loop in time slices; a second start while it runs is
// ignored, and any close stops it after the entry in hand.
#include "StatisticsJob.h"

#include <QDialog>
#include <QElapsedTimer>

#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace vv {

class AppState;
class Statistics;

class frmstats : public QDialog {
    Q_OBJECT
public:
    // Made by its owner over the main window, whose icon it takes; each scan copies the state's
    // display list at its start, and the owner holds the report window and unloads both.
    frmstats(AppState& state, QWidget& main, Statistics& owner);
    ~frmstats() override;

    // Shows the window modally (tests drive it through platform::ModalRunner<frmstats>).
    void showModal();

    // How long the scan works between two yields to the event loop (0: at every yield point).
    void setYieldSliceMs(int ms) { sliceMs_ = ms; }

    // Handlers.
    void Form_Load();
    void Form_Activate();
    void cmdScan_Click();
    void cmdClose_Click();
    void cmdReport_Click();
    // Measures one file from its header (nothing measured when it cannot be read). The scan's
    // readers call it on their own threads, so it touches no window.
    static ImageInfo grabpicture(const QString& path);

    bool ScanInProgress = false;
    bool isScanning() const { return scanning_; }
    // An unload came while the scan ran: the scan unloads the window when it returns.
    bool unloadPending = false;
    // The owner goes: a scan stops after the entry in hand, and the readers of the last one go.
    void stopScan();
    // The scan that runs, or ran last; nullptr before the first.
    const stats::StatisticsJob* job() const { return job_ ? &*job_ : nullptr; }

    // Controls.
    QLabel* lblFileTypeHeader = nullptr;
    QLabel* lblFileType[30] = {};        // 1..29
    QLineEdit* txtFileType[30] = {};     // 1..29
    QLabel* lblFileTypeTotal = nullptr;
    QLineEdit* txtFileTypeTotal = nullptr;
    QLabel* lblFileSize = nullptr;
    QLineEdit* txtfilesize100 = nullptr;
    QLineEdit* txtfilesize200 = nullptr;
    QLineEdit* txtfilesize300 = nullptr;
    QLineEdit* txtfilesize400 = nullptr;
    QLineEdit* txtfilesize500 = nullptr;
    QLineEdit* txtFileSizeUnavailable = nullptr;
    QLineEdit* txtfilesizetotal = nullptr;
    QLineEdit* txtTotalSize = nullptr;
    QLabel* lblcolors = nullptr;
    QLineEdit* txtColors2 = nullptr;
    QLineEdit* txtColors16 = nullptr;
    QLineEdit* txtColors256 = nullptr;
    QLineEdit* txtColors64K = nullptr;
    QLineEdit* txtColors167M = nullptr;
    QLineEdit* txtColorsUnknown = nullptr;
    QLineEdit* txtColorsTotal = nullptr;
    QPushButton* cmdReport = nullptr;
    QLabel* lblCurrentFile = nullptr;
    QLineEdit* txtCurrentFile = nullptr;
    QLabel* lblTotalFiles = nullptr;
    QLineEdit* txtTotalFiles = nullptr;
    QPushButton* cmdScan = nullptr;
    QPushButton* cmdClose = nullptr;
    QLabel* lblCurrentlbl = nullptr;
    QLabel* lblCurrentFileName = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void reject() override;

private:
    void ScanPictureFiles();
    void showCounts(const stats::ScanCounts& counts, int done, int total);
    void reportWriteFailures();
    void maybeYield();
    void requestUnload();

    std::optional<stats::StatisticsJob> job_;
    bool scanning_ = false;
    QElapsedTimer sinceYield_;
    int sliceMs_ = 16;
    AppState& state_;
    QWidget& main_;
    Statistics& owner_;
};

} // namespace vv
