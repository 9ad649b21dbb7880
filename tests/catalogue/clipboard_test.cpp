// The picture on the clipboard: the types offered, and the picture itself (the quick PNG is
// written by the engine's storedPng, tested there).
#include "Catalogue.h"
#include "Transitional.h"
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

TEST(ClipboardPicture, OffersQuickTypesAndThePictureItself)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copied.png"));
    const QImage picture = noise(90, 60, QImage::Format_RGB32);
    ASSERT_TRUE(picture.save(path));
    Dekora2* w = &transitional::catalogue().mainWindow();
    w->LstRight->list()->append(path);
    w->lblCount->setText(QStringLiteral("1"));
    w->LstRight->setListIndex(0);
    transitional::catalogue().controlStates().UpdateControlStates();

    transitional::catalogue().clipboard().CopyPictureToClipboard();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // Only types a paste serves at once; no slow encoders (JPEG, TIFF) behind others.
    EXPECT_EQ(data->formats(), (QStringList{QStringLiteral("image/png"), QStringLiteral("image/bmp")}));
    EXPECT_TRUE(data->hasImage());
    EXPECT_EQ(plain(QGuiApplication::clipboard()->image()), picture);
    EXPECT_EQ(plain(QImage::fromData(data->data(QStringLiteral("image/png")), "PNG")), picture);
    EXPECT_TRUE(data->data(QStringLiteral("image/jpeg")).isEmpty());
}
