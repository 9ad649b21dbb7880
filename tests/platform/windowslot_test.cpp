// The window slot: one window per slot, made on demand, gone with its owner.
#include "platform/WindowSlot.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

using vv::platform::WindowSlot;

TEST(WindowSlot, MakesOneWindowOnFirstUseAndUnloadsIt)
{
    int made = 0;
    WindowSlot<QWidget> slot([&] { ++made; return new QWidget; });
    EXPECT_FALSE(slot.isLoaded());
    EXPECT_EQ(slot.ifLoaded(), nullptr);
    EXPECT_EQ(made, 0); // asking whether it is loaded makes nothing

    QPointer<QWidget> first = slot.get();
    EXPECT_EQ(slot.get(), first.data());
    EXPECT_EQ(made, 1);
    first->show();

    // An unload from the window's own handler must not delete it under that handler.
    slot.unload();
    ASSERT_FALSE(first.isNull());
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(slot.isLoaded());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    // The next use makes a fresh window.
    EXPECT_NE(slot.get(), nullptr);
    EXPECT_EQ(made, 2);
}

TEST(WindowSlot, AWindowDeletedElsewhereEmptiesTheSlotAndTheOwnerDeletesTheRest)
{
    QPointer<QWidget> kept;
    {
        WindowSlot<QWidget> slot;
        QWidget* w = slot.get();
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(slot.isLoaded());

        kept = slot.get();
    }
    EXPECT_TRUE(kept.isNull()); // the slot went with its owner, and so did the window
}
