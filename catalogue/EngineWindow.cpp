#include "EngineWindow.h"

#include "Dekora2.h"

#include <QVBoxLayout>

namespace vv {

namespace {
checkjpg* g_instance = nullptr;
}

checkjpg* checkjpg::instance()
{
    if (!g_instance)
        g_instance = new checkjpg();
    return g_instance;
}

bool checkjpg::isLoaded()
{
    return g_instance != nullptr;
}

void checkjpg::unload()
{
    delete g_instance;
    g_instance = nullptr;
}

checkjpg::checkjpg()
{
    setWindowTitle(QStringLiteral("checkjpg"));
    if (Dekora2::isLoaded())
        setWindowIcon(Dekora2::instance()->windowIcon());
    auto* layout = new QVBoxLayout(this);
    Picture1 = new ImageEngine(this);
    Probe = new ImageEngine(this);
    Batch = new ImageEngine(this);
    // The probe only previews (150 pixels at most) and measures: a reduced decode is enough.
    Probe->setDecodeHint(QSize(200, 200));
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
    ImageEngine* engine = from ? from : checkjpg::instance()->Picture1;
    return {engine->ImageWidth(), engine->ImageHeight(), float(engine->BitsPerPixel())};
}

void RefreshPictureFromEngine()
{
    Dekora2::instance()->refreshFromEngine();
}

} // namespace vv
