#pragma once
// The main window's display list filled as a loaded list leaves it: the entries, their count, and
// the first one selected and shown.
#include "Catalogue.h"
#include "ControlStates.h"
#include "Dekora2.h"
#include "ListBox.h"

#include <QLabel>
#include <QStringList>

inline void fillDisplayList(vv::Catalogue& catalogue, const QStringList& paths)
{
    vv::Dekora2* w = &catalogue.mainWindow();
    for (const QString& p : paths)
        w->LstRight->list()->append(p);
    w->lblCount->setText(QString::number(w->LstRight->count()));
    w->LstRight->setCurrentRow(0);
    catalogue.controlStates().UpdateControlStates();
}
