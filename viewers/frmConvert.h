#pragma once
// Batch conversion's two windows: the type dialog frmConvertFileType (modal) and the progress
// window frmConvertFileName (modeless). The viewers' owner makes them on first use and runs the
// conversion.
#include "BatchConvert.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace vv {

class frmConvertFileType : public QDialog {
    Q_OBJECT
public:
    explicit frmConvertFileType(const QIcon& icon);

    QLabel* lblInfo = nullptr;
    QRadioButton* optFileType[2] = {};
    QPushButton* cmdConvert = nullptr;
    QPushButton* cmdCancel = nullptr;
    QCheckBox* chkAddConvertFolder = nullptr;

    void showModal();
    void cmdConvert_Click();
    void cmdCancel_Click();
    // The type of the selected option ("(.JPG) ..." gives JPEG, any other BMP); false when none is.
    bool chosenFormat(PictureFormat& format) const;
    // True when its close box closed it: it is unloaded.
    bool closedByCloseBox() const { return closedByCloseBox_; }

    // The close box and Esc.
    void reject() override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool closedByCloseBox_ = false;
};

class frmConvertFileName : public QDialog {
    Q_OBJECT
public:
    explicit frmConvertFileName(const QIcon& icon);

    QLabel* lblInfo = nullptr;
    QLabel* lblFileName = nullptr;
    QLabel* lblConvertFileName = nullptr;

protected:
    void paintEvent(QPaintEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void reject() override {}
};

} // namespace vv
