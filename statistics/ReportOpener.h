#pragma once
// Opening a report with the program the desktop associates with its type. Behind a seam, so
// tests see what would be opened without starting anything.
#include <QUrl>

#include <functional>

namespace vv::stats {

using DocumentOpener = std::function<bool(const QUrl& url)>;

// Hands the URL to the desktop's opener (or to the installed one); true when it was taken.
bool openDocument(const QUrl& url);
// Tests install an opener; nullptr restores the desktop's.
void setDocumentOpener(DocumentOpener opener);

} // namespace vv::stats
