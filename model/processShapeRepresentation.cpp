#include <znBase/IString.h>
#include <znModelDefn/mesh.h>
#include <znModelDefn/model.h>
#include <znModelDefn/representation.h>
#include <znModelDefn/strings.h>
#include <znModelDefn/tessellation.h>

#include "stlImport.h"

namespace znTranslatorStl {

using znModelDefn::geometric_mesh;
using znModelDefn::geometric_set;
using znModelDefn::geometric_shape_representation;
using znModelDefn::label;
using znModelDefn::mesh_data;
using znModelDefn::mesh_detail;
using znModelDefn::model_definition;
using znModelDefn::representation_context;
using znModelDefn::representation_item;
using znModelDefn::shape_representation;
using znModelDefn::shared_istring;
using znModelDefn::tessellation_settings;
using znModelDefn::velmo_mesh;

namespace {

// Wraps the cleaned mesh into the chain mesh item -> detail -> data -> wrapper, with tessellation
// settings labelled "<name>_0" that the model keeps, and adds the item to `geometricSet`. Returns
// the item; the chain lives on through the set.
Reference<representation_item> wrapMeshItem(geometric_set& geometricSet, znGeom::CompactMesh* mesh,
                                            const label& productName,
                                            const model_definition& definition) {
    // The wrapper keeps the very mesh the readers filled: the triangles are never copied.
    Reference<velmo_mesh> wrapper = new velmo_mesh(mesh);
    Reference<mesh_data> data = new mesh_data;
    data->appendMesh(wrapper);
    wrapper = nullptr;

    // A copy, so the product name itself keeps its text.
    znString::IString settingsText(productName.asString());
    settingsText.append(L"_0");
    Reference<label> settingsLabel = new label(settingsText);

    // The component of the model under construction, reached through its definition.
    Reference<tessellation_settings> settings =
        definition.getModel()->getTessellationSettings().createTessellationSettings(
            settingsLabel.get());
    // The mesh is taken as it was imported, not computed from exact geometry.
    settings->setTessellationType(znModelDefn::TESSELLATION_IMPORTED);

    Reference<mesh_detail> detail = new mesh_detail(data, settings);
    Reference<geometric_mesh> meshItem = new geometric_mesh(detail);
    geometricSet.addMeshItem(meshItem);

    Reference<representation_item> result = meshItem;
    // Released last made first: mesh item, detail, settings, label, text, mesh data.
    return result;
}

} // namespace

// The geometry of the import: a shape representation named after the product, holding one
// geometric set, which holds the mesh item of the cleaned mesh. Null when there is no mesh; the
// context is still made first.
Reference<shape_representation> stlImport::processShapeRepresentation() {
    Reference<representation_context> context = createRepresentationContext();
    Reference<geometric_shape_representation> shape =
        new geometric_shape_representation(productName, context);
    Reference<geometric_set> geometricSet = new geometric_set;
    Reference<representation_item> meshItem;

    if (mesh) {
        // The mesh is never wrapped before it has been cleaned.
        mergeSTLData();
        meshItem =
            wrapMeshItem(*geometricSet, mesh.get(), *productName, *baseModel->getDefinition());
        meshItem->setName(productName);
    }

    if (geometricSet->getNumItems() < 1)
        return nullptr; // releases mesh item, set, shape and context, in that order

    shape->addItem(geometricSet.get());
    {
        znString::IString setText = shared_istring::append_(productName->asString(), "geom_set");
        Reference<label> setLabel = new label(setText);
        geometricSet->setName(setLabel);
    }

    Reference<shape_representation> result = shape;
    // Released last made first: mesh item, set, shape, and the context last.
    return result;
}

} // namespace znTranslatorStl
