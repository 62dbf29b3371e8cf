#pragma once

#include <znModelDefn/entity.h>
#include <znModelDefn/strings.h>

namespace znModelDefn {

// Threads: as every entity (entity.h), one model on one thread at a time.

// SI prefixes; NONE is the plain unit (metre).
enum si_prefix {
    SI_NONE = 0,
    SI_EXA = 1,
    SI_PETA = 2,
    SI_TERA = 3,
    SI_GIGA = 4,
    SI_MEGA = 5,
    SI_KILO = 6,
    SI_HECTO = 7,
    SI_DECA = 8,
    SI_DECI = 9,
    SI_CENTI = 10,
    SI_MILLI = 11,
    SI_MICRO = 12,
    SI_NANO = 13,
    SI_PICO = 14,
    SI_FEMTO = 15,
    SI_ATTO = 16,
};

class named_unit : public entity {
public:
    const char* getClassName() const override { return "named_unit"; }
};

class length_unit : public named_unit {
public:
    const char* getClassName() const override { return "length_unit"; }
};

// A length in metres scaled by an SI prefix (SI_MILLI: millimetres).
class length_si_unit : public length_unit {
public:
    explicit length_si_unit(si_prefix prefix) : prefix(prefix) {}
    si_prefix getPrefix() const noexcept { return prefix; }
    const char* getClassName() const override { return "length_si_unit"; }

private:
    si_prefix prefix;
};

// The unit and tolerances of a representation context.
class tolerance_table : public entity {
public:
    void setLengthUnit(const Reference<length_unit>& unit) { lengthUnit = unit; }
    void setFitTolerance(double tolerance) { fitTolerance = tolerance; }
    const Reference<length_unit>& getLengthUnit() const noexcept { return lengthUnit; }
    double getFitTolerance() const noexcept { return fitTolerance; }
    const char* getClassName() const override { return "tolerance_table"; }

private:
    Reference<length_unit> lengthUnit;
    double fitTolerance = 0.0;
};

class representation_context : public entity {
public:
    const char* getClassName() const override { return "representation_context"; }
};

// A coordinate space: its identifier, its type, its dimension and its own tolerance table.
class geometric_representation_context : public representation_context {
public:
    geometric_representation_context(const Reference<identifier>& id, const Reference<text>& type,
                                     int dimension);
    ~geometric_representation_context() override;

    // The context's own table, alive as long as the context.
    tolerance_table* getToleranceTable() const noexcept { return toleranceTable.get(); }
    const Reference<identifier>& getIdentifier() const noexcept { return contextIdentifier; }
    const Reference<text>& getType() const noexcept { return contextType; }
    int getDimension() const noexcept { return dimension; }
    const char* getClassName() const override { return "geometric_representation_context"; }

private:
    Reference<identifier> contextIdentifier;
    Reference<text> contextType;
    int dimension;
    Reference<tolerance_table> toleranceTable;
};

} // namespace znModelDefn
