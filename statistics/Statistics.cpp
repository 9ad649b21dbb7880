#include "Statistics.h"
#include "Transitional.h"

#include "Dekora2.h"
#include "ListBox.h"
#include "frmstats.h"

#include <QPointer>

namespace vv {

void installStatistics(Dekora2* main)
{
    // Once per main window: a second call would connect the menu item twice.
    if (main->property("vvStatisticsInstalled").toBool())
        return;
    main->setProperty("vvStatisticsInstalled", true);
    frmstats::setMainWindow(main);
    const QPointer<Dekora2> owner(main);
    frmstats::setDisplayListSource([owner] {
        QStringList entries;
        if (!owner)
            return entries;
        const ListBox* list = owner->LstRight;
        entries.reserve(list->count());
        for (int i = 0; i < list->count(); ++i)
            entries << list->text(i);
        return entries;
    });
    transitional::commands().add(QStringLiteral("mnuPictureImageSummary"), [] { ShowStatisticsWindow(); });
}

void ShowStatisticsWindow()
{
    frmstats::instance()->showModal();
}

} // namespace vv
