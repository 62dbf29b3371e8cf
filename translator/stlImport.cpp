/*
 * Sets up the importer's starting state and answers for its cleaning options: the two switches are
 * read from the host's record at each call, while the tolerance is a stored copy that
 * mergeVerticesTolerance refreshes.
 */
#include "stlImport.h"

namespace znTranslatorStl {

stlImport::stlImport()
    : stlTranslator(), options(nullptr), isBinary(true), vertexCount(0), triangleCount(0),
      tolerance(1.0e-5f), importError(STL_ERR_NONE), file(nullptr), header(), mesh(), filename(),
      productName(), layerSet(), styleSet() {
    options = znModelDefn::velmo_option_manager::getInstance().getOptions("stl");
}

// source, sourceOffset and reading are not listed, so a copy starts with their in-class defaults,
// null and -1.
stlImport::stlImport(const stlImport& other)
    : stlTranslator(other), options(other.options), isBinary(other.isBinary),
      vertexCount(other.vertexCount), triangleCount(other.triangleCount),
      tolerance(other.tolerance), importError(other.importError), file(other.file),
      header(other.header), mesh(other.mesh), filename(other.filename),
      productName(other.productName), layerSet(other.layerSet), styleSet(other.styleSet),
      facts(other.facts) {}

// The members go in reverse declaration order; the stream is closed by importSTL before it
// returns, so there is none to close here.
stlImport::~stlImport() = default;

bool stlImport::wantMergeVertices() const {
    return options ? options->wantMergeVertices : true;
}

bool stlImport::wantDeleteDuplicateTriangles() const {
    return options ? options->wantDeleteDuplicateTris : true;
}

void stlImport::setTolerance(float value) {
    tolerance = value;
}

float stlImport::getTolerance() {
    return tolerance;
}

// With a record, its value overwrites whatever setTolerance stored; without one, that value or the
// initial 1.0e-5 stands.
float stlImport::mergeVerticesTolerance() {
    if (options)
        setTolerance(options->mergeVerticesTolerance);
    return tolerance;
}

} // namespace znTranslatorStl
