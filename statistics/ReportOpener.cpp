/*
 * Keeps one optional opener in a file-local variable; openDocument uses it when one is set, and
 * otherwise passes the URL to QDesktopServices.
 */
#include "ReportOpener.h"

#include <QDesktopServices>

namespace vv::stats {

namespace {
DocumentOpener g_opener;
}

bool openDocument(const QUrl& url)
{
    if (g_opener)
        return g_opener(url);
    return QDesktopServices::openUrl(url);
}

void setDocumentOpener(DocumentOpener opener)
{
    g_opener = std::move(opener);
}

} // namespace vv::stats
