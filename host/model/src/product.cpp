/*
 * Ties a shape to its product: an origin records the source file, translator and description, a
 * product definition adds a name to that origin, and a shape definition pairs the product with a
 * shape. Each constructor takes the previous object, so the chain is built origin first.
 */
#include <znModelDefn/product.h>

namespace znModelDefn {

product_origin_file::product_origin_file(const Reference<label>& file,
                                         const Reference<identifier>& translator,
                                         const Reference<identifier>& description)
    : file(file), translator(translator), description(description) {}

product_origin_file::~product_origin_file() = default;

product_definition::product_definition(const Reference<product_origin>& origin,
                                       const Reference<label>& name)
    : origin(origin), name(name) {}

product_definition::~product_definition() = default;

shape_definition_representation::shape_definition_representation(
    const Reference<product_definition>& definition, const Reference<shape_representation>& shape)
    : definition(definition), shape(shape) {}

shape_definition_representation::~shape_definition_representation() = default;

} // namespace znModelDefn
