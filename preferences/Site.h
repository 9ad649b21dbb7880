#pragma once
// The maker's addresses: the web site of the about box's link and of the browser window's three
// pages, and the support mail address. The site is one setting, kept here alone, so that tests
// (and a mirror) can point it elsewhere.
#include <QString>

namespace vv::info {

// The site as the settings hold it ("Web/Site Address"), e.g. "https://www.morvane-software.com":
// an http or https address with a host, without a trailing "/". Anything else in the setting
// gives the default.
QString siteAddress();
void setSiteAddress(const QString& address);
// The site's host name, e.g. "www.morvane-software.com".
QString siteHost();

// The browser window's three pages.
QString homePageAddress();      // the site itself
QString downloadPageAddress();  // the site's "/vistrel-view/download.htm"
QString photoLibraryAddress();  // the site's "/photo-site/index.htm"

QString supportMailAddress();

} // namespace vv::info
