/*
 * Stores the site address unchecked and checks it each time it is read. acceptedSite keeps only a
 * plain http or https address, and anything it refuses falls back to the built-in site. The page
 * addresses append fixed paths to that checked site.
 */
#include "Site.h"

#include <QSettings>
#include <QUrl>

namespace vv::info {

namespace {
const QString kDefaultSite = QStringLiteral("https://www.morvane-software.com");
const QString kSiteKey = QStringLiteral("Web/Site Address");

// Only a web address: the setting ends up in the desktop's opener and in the browser.
QString acceptedSite(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()
        || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return {};
    // Trailing slashes are dropped so that each page path, which starts with "/", joins the site
    // with exactly one slash.
    QString site = url.toString(QUrl::NormalizePathSegments);
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site;
}
} // namespace

QString siteAddress()
{
    const QString site = acceptedSite(QSettings().value(kSiteKey).toString());
    return site.isEmpty() ? kDefaultSite : site;
}

void setSiteAddress(const QString& address)
{
    // No check is made here; a bad value only shows when read, as the default.
    QSettings().setValue(kSiteKey, address);
}

QString siteHost()
{
    return QUrl(siteAddress()).host();
}

QString homePageAddress()
{
    return siteAddress();
}

QString downloadPageAddress()
{
    return siteAddress() + QStringLiteral("/vistrel-view/download.htm");
}

QString photoLibraryAddress()
{
    return siteAddress() + QStringLiteral("/photo-site/index.htm");
}

QString supportMailAddress()
{
    return QStringLiteral("support@morvane-software.com");
}

} // namespace vv::info
