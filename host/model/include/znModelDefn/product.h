/*
 * Ties a product to its shape and its origin: a shape_definition_representation holds a
 * product_definition and a shape_representation, and the definition in turn holds a name and an
 * origin. The links are counted References passed in at construction, with no setters to change
 * them later. The getters hand out the stored Reference itself, not a copy, so the result is valid
 * only while the entity holding it lives.
 */
#pragma once

#include <znModelDefn/entity.h>
#include <znModelDefn/representation.h>
#include <znModelDefn/strings.h>

namespace znModelDefn {

// Threads: as every entity (entity.h), one model on one thread at a time.

// Where a product came from.
class product_origin : public entity {
public:
    const char* getClassName() const override { return "product_origin"; }
};

// A product that came from a file: the file's name, the translator and a description.
class product_origin_file : public product_origin {
public:
    // Translator and description share one type, so swapping them still compiles; the file name is
    // a label, which is wide text.
    product_origin_file(const Reference<label>& file, const Reference<identifier>& translator,
                        const Reference<identifier>& description);
    ~product_origin_file() override;
    const Reference<label>& getFile() const noexcept { return file; }
    const Reference<identifier>& getTranslator() const noexcept { return translator; }
    const Reference<identifier>& getDescription() const noexcept { return description; }
    const char* getClassName() const override { return "product_origin_file"; }

private:
    Reference<label> file;
    Reference<identifier> translator;
    Reference<identifier> description;
};

class product_definition : public entity {
public:
    product_definition(const Reference<product_origin>& origin, const Reference<label>& name);
    ~product_definition() override;
    const Reference<product_origin>& getOrigin() const noexcept { return origin; }
    const Reference<label>& getName() const noexcept { return name; }
    const char* getClassName() const override { return "product_definition"; }

private:
    // Held by its base type; getClassName() on the origin answers "product_origin_file" when it is
    // a file origin.
    Reference<product_origin> origin;
    Reference<label> name;
};

// A product with its shape.
class shape_definition_representation : public entity {
public:
    shape_definition_representation(const Reference<product_definition>& definition,
                                    const Reference<shape_representation>& shape);
    ~shape_definition_representation() override;
    const Reference<product_definition>& getDefinition() const noexcept { return definition; }
    const Reference<shape_representation>& getShape() const noexcept { return shape; }
    const char* getClassName() const override { return "shape_definition_representation"; }

private:
    Reference<product_definition> definition;
    // The base type gives no access to items; getNumItems() and getItem() belong to
    // geometric_shape_representation.
    Reference<shape_representation> shape;
};

} // namespace znModelDefn
