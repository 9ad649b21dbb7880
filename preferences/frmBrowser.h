#pragma once
// frmBrowser: the maker's three pages (home page, download page, photo library) on three tabs,
// loaded together when the window loads. Its caption follows the page of the selected tab, or
// says "Working..." while any page loads. Its address box does nothing.
#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QTabWidget;
class QTimer;

namespace vv {
class Info;
}

namespace vv::info {

class WebView;

// The caption timer's rule, without the window.
class BrowserCaption {
public:
    static inline const QString kPrefix = QStringLiteral("Morvane-Software Vistrel-View 2001 - ");
    // The caption for this tick; true when it differs from the last one set (only then is it set).
    bool next(bool anyBusy, const QString& selectedTitle, QString* caption);

private:
    QString last_;
    bool set_ = false;
};

class frmBrowser : public QWidget {
    Q_OBJECT
public:
    // Made by its owner on first use, not yet loaded: the start addresses are set first, then the
    // first touch of the tab control loads it (Form_Load).
    explicit frmBrowser(Info& owner);
    ~frmBrowser() override;

    QString StartingAddress0;
    QString StartingAddress1;
    QString StartingAddress2;

    // Selects a tab (0 to 2), loading the window first when it is not loaded.
    void setTab(int tab);
    int tab() const;

    void Form_Load();
    void Form_Resize();
    void timTimer_Timer();
    void cboAddress_Click();
    void cboAddress_KeyPress(int keyAscii);

    QWidget* picAddress = nullptr;
    QLabel* lblAddress = nullptr;
    QComboBox* cboAddress = nullptr;
    QTabWidget* tabBrowser = nullptr;
    WebView* brwWebBrowser[3] = {};  // null where the web engine is not available
    QTimer* timTimer = nullptr;

    // The views keep to this host (the web engine runs without its sandbox); empty: no limit.
    QString onlyHost() const { return onlyHost_; }

protected:
    void resizeEvent(QResizeEvent*) override;
    void closeEvent(QCloseEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeViews();
    Info& owner_;
    bool loaded_ = false;
    QWidget* pages_[3] = {};
    QString onlyHost_;
    BrowserCaption caption_;
};

} // namespace vv::info
