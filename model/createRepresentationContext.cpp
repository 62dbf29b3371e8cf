#include <znModelDefn/context.h>
#include <znModelDefn/strings.h>

#include "stlImport.h"

namespace znTranslatorStl {

using znModelDefn::geometric_representation_context;
using znModelDefn::identifier;
using znModelDefn::length_si_unit;
using znModelDefn::length_unit;
using znModelDefn::representation_context;
using znModelDefn::text;
using znModelDefn::tolerance_table;

// The coordinate space of the imported shape: named after the product, three-dimensional, in
// millimetres, with the merge tolerance as its fit tolerance. Each call makes a new context.
Reference<representation_context> stlImport::createRepresentationContext() {
    Reference<text> contextType = new text("TOP_LEVEL_ASSEMBLY_PART");
    Reference<identifier> contextIdentifier = new identifier(productName->asUTF8());
    Reference<geometric_representation_context> context =
        new geometric_representation_context(contextIdentifier, contextType, 3);

    // The context owns its table; the handle only keeps it steady while it is filled.
    Reference<tolerance_table> table = context->getToleranceTable();
    Reference<length_unit> unit = new length_si_unit(znModelDefn::SI_MILLI);
    table->setLengthUnit(unit);
    // The float tolerance widened as it is, not rounded to the nearest double of its decimal.
    table->setFitTolerance(static_cast<double>(getTolerance()));

    Reference<representation_context> result = context;
    // Released last made first: unit, table, context, identifier, type.
    return result;
}

} // namespace znTranslatorStl
