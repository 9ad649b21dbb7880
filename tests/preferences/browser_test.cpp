// The browser window against a local HTTP server of the test's own that serves the three pages,
// one of them slowly: all three load when the window loads, the caption says "Working..." while
// any page loads and then follows the page of the selected tab, a second web item only switches
// the tab, and the address box does nothing.
#include "CommandTable.h"
#include "Info.h"
#include "Site.h"
#include "WebEngine.h"
#include "WebView.h"
#include "frmBrowser.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace vv::info;

namespace {

constexpr int kSlowMs = 2500;

// Answers GET requests with small titled pages; the download page only after kSlowMs.
class PageServer : public QObject {
public:
    PageServer()
    {
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s] { answer(s); });
        });
        server_.listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return server_.serverPort(); }
    QString site() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

    QStringList requested;   // the paths asked for, favicons left out
    bool slowAnswered = false;
    QString photoPage;       // the photo library's body, when a test wants its own

private:
    void answer(QTcpSocket* s)
    {
        const QByteArray head = s->readAll();
        const QList<QByteArray> words = head.left(head.indexOf('\r')).split(' ');
        if (words.size() < 2)
            return;
        const QString path = QString::fromLatin1(words.at(1));
        if (path == QLatin1String("/favicon.ico")) {
            reply(s, "404 Not Found", "");
            return;
        }
        requested << path;
        if (path == QLatin1String("/")) {
            reply(s, "200 OK", page("Home Page of the Test Site"));
        } else if (path == QLatin1String("/vistrel-view/download.htm")) {
            QTimer::singleShot(kSlowMs, s, [this, s] {
                slowAnswered = true;
                reply(s, "200 OK", page("Download Page of the Test Site"));
            });
        } else if (path == QLatin1String("/photo-site/index.htm")) {
            reply(s, "200 OK", photoPage.isEmpty() ? page("Photo Library of the Test Site") : photoPage.toUtf8());
        } else {
            reply(s, "200 OK", page("Elsewhere"));
        }
    }
    static QByteArray page(const char* title)
    {
        return QByteArray("<html><head><title>") + title + "</title></head><body><h1>" + title + "</h1></body></html>";
    }
    static void reply(QTcpSocket* s, const char* status, const QByteArray& body)
    {
        s->write(QByteArray("HTTP/1.1 ") + status + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                 + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        s->disconnectFromHost();
    }
    QTcpServer server_;
};

bool waitFor(const std::function<bool()>& condition, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

struct BrowserTest : ::testing::Test {
    PageServer server;
    vv::CommandTable commands;
    vv::Info info{commands};
    frmBrowser* browser() { return info.browserWindow().get(); }
    void SetUp() override
    {
        ASSERT_NE(server.port(), 0);
        setSiteAddress(server.site());
        if (!webViewModule())
            GTEST_SKIP() << "the web engine's module was not built";
    }
    void TearDown() override
    {
        QSettings().remove(QStringLiteral("Web"));
    }
    QString caption() { return browser()->windowTitle(); }
    static QString titled(const char* title) { return BrowserCaption::kPrefix + QString::fromLatin1(title); }
};

} // namespace

TEST(BrowserCaptionRule, WorkingWhileAnyLoadsThenTheSelectedTitleSetOnlyOnChange)
{
    BrowserCaption rule;
    QString caption;
    EXPECT_TRUE(rule.next(true, QStringLiteral("Home"), &caption));
    EXPECT_EQ(caption, QStringLiteral("Morvane-Software Vistrel-View 2001 - Working..."));
    EXPECT_FALSE(rule.next(true, QStringLiteral("Other"), &caption)); // unchanged: not set again
    EXPECT_TRUE(rule.next(false, QStringLiteral("Home"), &caption));
    EXPECT_EQ(caption, QStringLiteral("Morvane-Software Vistrel-View 2001 - Home"));
    EXPECT_FALSE(rule.next(false, QStringLiteral("Home"), &caption));
    EXPECT_TRUE(rule.next(false, QString(), &caption));
    EXPECT_EQ(caption, QStringLiteral("Morvane-Software Vistrel-View 2001 - "));
}

TEST_F(BrowserTest, CaptionSaysWorkingWhileAPageLoadsThenFollowsTheSelectedTab)
{
    info.showBrowserTab(0);
    frmBrowser* b = browser();
    EXPECT_EQ(b->tab(), 0);
    EXPECT_TRUE(b->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(b->timTimer->isActive());
    EXPECT_EQ(b->timTimer->interval(), 5);
    EXPECT_EQ(b->StartingAddress0, server.site());
    EXPECT_EQ(b->StartingAddress1, server.site() + QStringLiteral("/vistrel-view/download.htm"));
    EXPECT_EQ(b->StartingAddress2, server.site() + QStringLiteral("/photo-site/index.htm"));
    EXPECT_EQ(b->tabBrowser->tabText(1), QStringLiteral("Download Latest Version Of Vistrel-View"));

    // All three pages are asked for at the load; the slow one keeps the caption at "Working...".
    ASSERT_TRUE(waitFor([this] { return caption() == titled("Working..."); }));
    ASSERT_TRUE(waitFor([&] { return server.requested.size() == 3; }));
    EXPECT_TRUE(server.requested.contains(QStringLiteral("/")));
    EXPECT_TRUE(server.requested.contains(QStringLiteral("/vistrel-view/download.htm")));
    EXPECT_TRUE(server.requested.contains(QStringLiteral("/photo-site/index.htm")));
    EXPECT_FALSE(server.slowAnswered);
    ASSERT_TRUE(waitFor([this] { return caption() != titled("Working..."); }));
    EXPECT_TRUE(server.slowAnswered); // not before the slow page came
    ASSERT_TRUE(waitFor([this] { return caption() == titled("Home Page of the Test Site"); }));

    // The user switches tabs: the caption follows.
    b->tabBrowser->setCurrentIndex(1);
    ASSERT_TRUE(waitFor([this] { return caption() == titled("Download Page of the Test Site"); }));

    // A second web item only switches the tab; nothing is loaded again.
    info.showBrowserTab(2);
    EXPECT_EQ(browser(), b);
    EXPECT_EQ(b->tab(), 2);
    ASSERT_TRUE(waitFor([this] { return caption() == titled("Photo Library of the Test Site"); }));
    waitFor([] { return false; }, 300);
    EXPECT_EQ(server.requested.size(), 3);
}

TEST_F(BrowserTest, TheAddressBoxDoesNothing)
{
    info.showBrowserTab(1);
    frmBrowser* b = browser();
    // Above it, the heading in its design font: 13.5 points (18 pixels), not bold, whole.
    EXPECT_EQ(b->lblAddress->font().pixelSize(), 18);
    EXPECT_FALSE(b->lblAddress->font().bold());
    EXPECT_GE(b->lblAddress->width(), b->lblAddress->sizeHint().width());
    ASSERT_TRUE(waitFor([this] { return caption() == titled("Download Page of the Test Site"); }));
    const int asked = int(server.requested.size());
    b->cboAddress->setEditText(server.site() + QStringLiteral("/typed.htm"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(b->cboAddress->lineEdit(), &enter);
    waitFor([] { return false; }, 500);
    EXPECT_EQ(server.requested.size(), asked);
    EXPECT_EQ(b->cboAddress->count(), 0); // nothing kept either
    EXPECT_EQ(caption(), titled("Download Page of the Test Site"));
}

TEST_F(BrowserTest, ClosedByTheUserItLoadsThePagesAgainNextTime)
{
    info.showBrowserTab(0);
    ASSERT_TRUE(waitFor([this] { return caption() == titled("Home Page of the Test Site"); }));
    browser()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(info.browserWindow().isLoaded());
    info.showBrowserTab(0);
    ASSERT_TRUE(waitFor([&] { return server.requested.size() == 6; }));
}

TEST_F(BrowserTest, WithoutItsSandboxTheEngineKeepsToTheSitesHost)
{
    // The photo page sends the view to another host as soon as it loads.
    server.photoPage = QStringLiteral("<html><head><title>Photo Library of the Test Site</title>"
                                      "<script>window.location.href = 'http://localhost:%1/elsewhere';</script>"
                                      "</head><body>photos</body></html>")
                           .arg(server.port());
    info.showBrowserTab(2);
    frmBrowser* b = browser();
    ASSERT_TRUE(waitFor([this] { return caption() == titled("Photo Library of the Test Site") || caption() == titled("Elsewhere"); }));
    waitFor([] { return false; }, 1000);
    if (webEngineUnsandboxed()) {
        EXPECT_EQ(b->onlyHost(), QStringLiteral("127.0.0.1"));
        EXPECT_FALSE(server.requested.contains(QStringLiteral("/elsewhere")));
        EXPECT_EQ(caption(), titled("Photo Library of the Test Site")); // and not left busy
    } else {
        EXPECT_TRUE(b->onlyHost().isEmpty());
        EXPECT_TRUE(waitFor([this] { return caption() == titled("Elsewhere"); }));
    }
}
