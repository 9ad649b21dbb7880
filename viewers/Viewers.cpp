#include "Viewers.h"
#include "Transitional.h"

#include "AdjustDialogs.h"
#include "Dekora2.h"
#include "FlipRotate.h"
#include "SavePicture.h"
#include "frmConvert.h"
#include "frmFileProperties.h"

namespace vv {

void installViewers(Dekora2* main)
{
    // Once per main window: a second call would connect every item twice.
    if (main->property("vvViewersInstalled").toBool())
        return;
    main->setProperty("vvViewersInstalled", true);
    CommandTable& m = transitional::commands();
    auto on = [&m](const char* name, void (*handler)()) { m.add(QString::fromLatin1(name), handler); };
    on("mnuEditRotate90", mnuEditRotate90_Click);
    on("mnuEditRotate180", mnuEditRotate180_Click);
    on("mnuEditRotate270", mnuEditRotate270_Click);
    on("mnuEditFlipHorizontal", mnuEditFlipHorizontal_Click);
    on("mnuEditFlipVertical", mnuEditFlipVertical_Click);
    on("mnuEditImageColorBalances", mnuEditImageColorBalances_Click);
    on("mnuEditImageContrast", mnuEditImageContrast_Click);
    on("mnuFileSaveImageAs", SaveImageAs);
    on("mnuFileSaveThumbnail", SaveThumbnail);
    on("mnuFileBatchConvertImages", mnuFileBatchConvertImages_Click);
    on("mnuFileProperties", mnuFileProperties_Click);

    CommandTable& keys = transitional::commands(); // the toolbar keys
    keys.add(QStringLiteral("color"), mnuEditImageColorBalances_Click);
    keys.add(QStringLiteral("bright"), mnuEditImageContrast_Click);
    keys.add(QStringLiteral("rotate"), mnuEditRotate90_Click);
}

} // namespace vv
