#include <znModelDefn/model.h>
#include <znModelDefn/presentation.h>

#include "stlImport.h"

namespace znTranslatorStl {

using znModelDefn::layer_set;
using znModelDefn::model;
using znModelDefn::model_definition;
using znModelDefn::model_presentation;
using znModelDefn::style_set;

// The empty model of one import. It is built before any triangle is read, so an import whose
// reading fails still hands back a model. The definition lives on through the model and the
// presentation through the definition's style layer; the importer keeps only the model and the
// two sets.
void stlImport::createVelmoModel() {
    baseModel = new model;
    // The definition attaches itself to the model it is built on.
    Reference<model_definition> definition = new model_definition(baseModel.get());
    Reference<model_presentation> presentation = new model_presentation;
    definition->styleLayer.addPresentation(presentation);

    layerSet = new layer_set;
    presentation->setLayerSet(layerSet);
    styleSet = new style_set;
    presentation->setStyleSet(styleSet);
    // The presentation handle goes first, then the definition's.
}

} // namespace znTranslatorStl
