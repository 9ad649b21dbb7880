#pragma once
// The main window's display list filled as a loaded list leaves it: the entries, their count, and
// the first one selected and shown.
#include "ControlStates.h"
#include "Dekora2.h"
#include "ListBox.h"

#include <QLabel>
#include <QStringList>

inline void fillDisplayList(vv::Dekora2* w, const QStringList& paths)
{
    for (const QString& p : paths)
        w->LstRight->list()->append(p);
    w->lblCount->setText(QString::number(w->LstRight->count()));
    w->LstRight->setCurrentRow(0);
    vv::UpdateControlStates();
}
