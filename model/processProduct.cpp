#include <znModelDefn/model.h>
#include <znModelDefn/product.h>
#include <znModelDefn/representation.h>
#include <znModelDefn/strings.h>

#include "stlImport.h"

namespace znTranslatorStl {

using znModelDefn::identifier;
using znModelDefn::label;
using znModelDefn::product_definition;
using znModelDefn::product_origin_file;
using znModelDefn::shape_definition_representation;
using znModelDefn::shape_representation;

// Gives the imported shape a product and adds it to the model. The product's origin records the
// whole file name, this translator, and the file's header text; the product itself is
// "stlProduct". Without a shape nothing is built and the model keeps only its skeleton.
Reference<shape_representation> stlImport::processProduct() {
    Reference<shape_representation> shape = processShapeRepresentation();
    if (!shape)
        return nullptr;

    Reference<label> fileLabel = new label(filename.text);
    Reference<identifier> translatorIdentifier =
        new identifier("Corvane Travlink STL import translator");
    Reference<identifier> headerIdentifier = new identifier(header);
    Reference<product_origin_file> origin =
        new product_origin_file(fileLabel, translatorIdentifier, headerIdentifier);
    Reference<label> productLabel = new label("stlProduct");
    Reference<product_definition> definition = new product_definition(origin, productLabel);
    Reference<shape_definition_representation> productShape =
        new shape_definition_representation(definition, shape);
    // The model now keeps the whole product; the index it answers is of no use here.
    baseModel->modelProduct.addProductShape(productShape);

    Reference<shape_representation> result = shape;
    // Released last made first, down to the shape representation.
    return result;
}

} // namespace znTranslatorStl
