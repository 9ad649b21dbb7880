// The picture on the clipboard: the types offered, and the picture itself (the quick PNG is
// written by the engine's storedPng, tested there).
#include "AppState.h"
#include "Catalogue.h"
#include "CommandTable.h"
#include "Clipboard.h"
#include "ControlStates.h"
#include "Dekora2.h"
#include "ListBox.h"

#include "NoisePicture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vv;
using vv::test::noise;
using vv::test::plain;

namespace {
struct ClipboardPicture : ::testing::Test {
    // The catalogue over a state and a command table of the test's own.
    AppState state;
    CommandTable commands;
    Catalogue catalogue{state, commands};
};
} // namespace

TEST_F(ClipboardPicture, OffersQuickTypesAndThePictureItself)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copied.png"));
    const QImage picture = noise(90, 60, QImage::Format_RGB32);
    ASSERT_TRUE(picture.save(path));
    Dekora2* w = &catalogue.mainWindow();
    w->LstRight->list()->append(path);
    w->lblCount->setText(QStringLiteral("1"));
    w->LstRight->setListIndex(0);
    catalogue.controlStates().UpdateControlStates();

    catalogue.clipboard().CopyPictureToClipboard();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // Only types a paste serves at once; no slow encoders (JPEG, TIFF) behind others.
    EXPECT_EQ(data->formats(), (QStringList{QStringLiteral("image/png"), QStringLiteral("image/bmp")}));
    EXPECT_TRUE(data->hasImage());
    EXPECT_EQ(plain(QGuiApplication::clipboard()->image()), picture);
    EXPECT_EQ(plain(QImage::fromData(data->data(QStringLiteral("image/png")), "PNG")), picture);
    EXPECT_TRUE(data->data(QStringLiteral("image/jpeg")).isEmpty());
}
