/*
 * Builds a window holding three engine instances and three labels; only Picture1 and the labels
 * are laid out. Each Change of Picture1 rewrites the labels with its height, width and zoom, and
 * GetImageInfo reads the size and depth of any instance.
 */
#include "EngineWindow.h"

#include "Catalogue.h"
#include "Dekora2.h"

#include <QVBoxLayout>

namespace vv {

checkjpg::checkjpg()
{
    setWindowTitle(QStringLiteral("checkjpg"));
    auto* layout = new QVBoxLayout(this);
    Picture1 = new ImageEngine(this);
    Probe = new ImageEngine(this);
    Batch = new ImageEngine(this);
    // The probe only previews (150 pixels at most) and measures: a reduced decode is enough.
    Probe->setDecodeHint(QSize(200, 200));
    // The reference binds each array slot, so every new label is stored in Label1 itself.
    for (auto*& label : Label1) {
        label = new QLabel(QStringLiteral("Label1"), this);
        layout->addWidget(label);
    }
    layout->addWidget(Picture1, 1);
    Probe->hide();
    Batch->hide();
    connect(Picture1, &ImageEngine::Change, this, &checkjpg::Picture1_Change);
}

void checkjpg::Picture1_Change()
{
    Label1[0]->setText(QString::number(Picture1->ImageHeight()));
    Label1[1]->setText(QString::number(Picture1->ImageWidth()));
    Label1[2]->setText(QString::number(Picture1->Zoom()));
}

PictureInfo GetImageInfo(ImageEngine* from)
{
    return {from->ImageWidth(), from->ImageHeight(), float(from->BitsPerPixel())};
}

} // namespace vv
