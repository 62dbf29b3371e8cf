// What each model entity keeps, and who owns what: the model its definition, the context its
// tolerance table, the tessellation component its settings, the mesh wrapper its mesh.

#include <gtest/gtest.h>

#include <znModelDefn/all.h>

namespace {

using namespace znModelDefn;
using zn::ReferenceCount;

TEST(ModelDefinition, AttachesItselfToTheModel) {
    // Baseline for the leak check: once every handle is dropped, the count must return to this
    // value.
    const long before = ReferenceCount::liveObjects();
    Reference<model> root = new model;
    EXPECT_TRUE(root->getDefinition().isNull());

    Reference<model_definition> first = new model_definition(root.get());
    EXPECT_EQ(root->getDefinition(), first);
    EXPECT_EQ(first->getModel(), root.get());
    // One count is the local handle, the other the model's. The constructor alone made the link;
    // no setter was called.
    EXPECT_EQ(first->refCount, 2) << "the model keeps its definition";

    // A later definition replaces the first, which no longer leads to the model.
    Reference<model_definition> second = new model_definition(root.get());
    EXPECT_EQ(root->getDefinition(), second);
    // Replacement clears the old definition's back pointer, and the model drops its count, leaving
    // `first` as the sole holder.
    EXPECT_EQ(first->getModel(), nullptr);
    EXPECT_EQ(first->refCount, 1);

    // A definition that outlives its model points nowhere rather than at freed memory.
    root = nullptr;
    // Dropping `root` destroys the model even though `second` is still held, so the back pointer
    // does not count as a reference. A counted one would form a cycle and keep both alive.
    EXPECT_EQ(second->getModel(), nullptr);
    first = nullptr;
    second = nullptr;
    EXPECT_EQ(ReferenceCount::liveObjects(), before);

    // A null model is accepted and gives a definition attached to nothing.
    Reference<model_definition> detached = new model_definition(nullptr);
    EXPECT_EQ(detached->getModel(), nullptr);
}

TEST(ModelPresentation, StyleLayerAndPresentationKeepTheirParts) {
    Reference<model> root = new model;
    Reference<model_definition> definition = new model_definition(root.get());
    Reference<model_presentation> presentation = new model_presentation;
    definition->styleLayer.addPresentation(presentation);
    Reference<layer_set> layers = new layer_set;
    presentation->setLayerSet(layers);
    Reference<style_set> styles = new style_set;
    presentation->setStyleSet(styles);

    ASSERT_EQ(definition->styleLayer.getPresentations().size(), 1u);
    EXPECT_EQ(definition->styleLayer.getPresentations()[0], presentation);
    EXPECT_EQ(presentation->getLayerSet(), layers);
    EXPECT_EQ(presentation->getStyleSet(), styles);
    // Each part is held twice: by the local handle and by the object it was given to. For the
    // presentation that is the definition's style layer.
    EXPECT_EQ(layers->refCount, 2);
    EXPECT_EQ(styles->refCount, 2);
    EXPECT_EQ(presentation->refCount, 2);
}

TEST(RepresentationContext, OwnsItsToleranceTable) {
    // The inner block ends before the final count, so that all handles declared in it are gone by
    // then.
    const long before = ReferenceCount::liveObjects();
    {
        Reference<identifier> id = new identifier("bracket");
        Reference<text> type = new text("TOP_LEVEL_ASSEMBLY_PART");
        Reference<geometric_representation_context> context =
            new geometric_representation_context(id, type, 3);
        EXPECT_EQ(context->getIdentifier(), id);
        EXPECT_EQ(context->getType(), type);
        EXPECT_EQ(context->getDimension(), 3);

        // A raw pointer adds no reference; it stays valid only because the context lives to the
        // end of the block.
        tolerance_table* table = context->getToleranceTable();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(context->getToleranceTable(), table) << "always the same, own table";
        {
            Reference<tolerance_table> held = table;
            // The prefix is given by number and checked by name below, which pins SI_MILLI to the
            // value 11.
            Reference<length_unit> unit = new length_si_unit(si_prefix(11));
            held->setLengthUnit(unit);
            held->setFitTolerance(static_cast<double>(1.0e-5f));
        }
        // The caller's handles are gone; the context still holds the table and the table
        // its unit.
        ASSERT_NE(table->getLengthUnit().get(), nullptr);
        // The table hands back its unit as a more general type, so the prefix is reachable only
        // after a cast to the SI unit.
        auto* unit = dynamic_cast<length_si_unit*>(table->getLengthUnit().get());
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->getPrefix(), SI_MILLI);
        // The float nearest to 1e-5, widened to double, is 9.999999747378752e-06. The comparison
        // is exact, so rounding or replacing it with the double 1e-5 would fail.
        EXPECT_EQ(table->getFitTolerance(), 9.999999747378752e-06);

        // The identifier and type are shared with the first context, yet the tolerance table is
        // not.
        Reference<geometric_representation_context> other =
            new geometric_representation_context(id, type, 3);
        EXPECT_NE(other->getToleranceTable(), table);
    }
    EXPECT_EQ(ReferenceCount::liveObjects(), before);
}

TEST(TessellationSettings, CreatedNeverNullAndKeptByTheComponent) {
    const long before = ReferenceCount::liveObjects();
    {
        Reference<model> root = new model;
        // The component is part of the model, so this reference and the settings pointers below
        // depend on `root` staying alive.
        model_tessellation_settings& component = root->getTessellationSettings();
        tessellation_settings* named = nullptr;
        {
            // The label's only local handle ends with this block, so reading the text afterwards
            // shows that the settings hold their own reference.
            Reference<label> name = new label("bracket_0");
            named = component.createTessellationSettings(name.get());
        }
        ASSERT_NE(named, nullptr);
        ASSERT_NE(named->getLabel().get(), nullptr) << "the settings keep their label";
        EXPECT_STREQ(named->getLabel()->asUTF8(), "bracket_0");
        // As with the prefix above, the number 2 is pinned to its named enumerator.
        named->setTessellationType(tessellation_type(2));
        EXPECT_EQ(named->getTessellationType(), TESSELLATION_IMPORTED);

        // A missing label still yields new settings, separate from the named ones and listed after
        // them.
        tessellation_settings* unnamed = component.createTessellationSettings(nullptr);
        ASSERT_NE(unnamed, nullptr);
        EXPECT_NE(unnamed, named);
        ASSERT_EQ(component.getSettings().size(), 2u);
        EXPECT_EQ(component.getSettings()[0].get(), named);
        EXPECT_EQ(named->refCount, 1) << "held by the component alone";
    }
    EXPECT_EQ(ReferenceCount::liveObjects(), before);
}

TEST(GeometricSet, CountsItsMeshItemsAndNamesThroughItsItemPart) {
    Reference<geometric_set> set = new geometric_set;
    EXPECT_EQ(set->getNumItems(), 0);
    Reference<geometric_mesh> item = new geometric_mesh(nullptr);
    set->addMeshItem(item);
    // A null item is ignored: the count stays at 1 and no empty entry is stored.
    set->addMeshItem(nullptr);
    ASSERT_EQ(set->getNumItems(), 1);
    // The cast converts to the base type the set stores, so both sides compare as the same kind of
    // pointer.
    EXPECT_EQ(set->getItem(0).get(), static_cast<geometric_representation_item*>(item.get()));
    EXPECT_EQ(item->refCount, 2);

    Reference<label> name = new label("bracket");
    // A handle of the base type refers to the same object, so a name set through it must be
    // visible through the mesh item.
    Reference<representation_item> asItem = item;
    asItem->setName(name);
    EXPECT_EQ(item->getName(), name);

    Reference<geometric_shape_representation> shape = new geometric_shape_representation(
        name, Reference<representation_context>(new representation_context));
    // The set is itself an item, so a shape can hold it; nulls are skipped here too.
    shape->addItem(set.get());
    shape->addItem(nullptr);
    ASSERT_EQ(shape->getNumItems(), 1);
    EXPECT_EQ(shape->getItem(0).get(), static_cast<geometric_representation_item*>(set.get()));
    EXPECT_EQ(set->refCount, 2);
}

TEST(MeshEntities, KeepTheMeshAlive) {
    const long before = ReferenceCount::liveObjects();
    {
        Reference<mesh_data> data = new mesh_data;
        {
            Reference<znGeom::CompactMesh> mesh =
                new znGeom::CompactMesh(3, nullptr, nullptr, nullptr, nullptr);
            mesh->resizeTriangleArray(1);
            Reference<velmo_mesh> wrapper = new velmo_mesh(mesh.get());
            EXPECT_EQ(wrapper->getMesh(), mesh);
            // Appending returns the index of the new entry, which is 0 for the first and serves
            // getMesh below.
            EXPECT_EQ(data->appendMesh(wrapper), 0);
        }
        ASSERT_EQ(data->getNumMeshes(), 1);
        // Binding by reference adds no handle, which the count of 1 below relies on: with `mesh`
        // and `wrapper` out of scope, only the wrapper kept in `data` still holds the mesh.
        const Reference<znGeom::CompactMesh>& kept = data->getMesh(0)->getMesh();
        ASSERT_NE(kept.get(), nullptr);
        EXPECT_EQ(kept->getNumVertices(), 3);
        EXPECT_EQ(kept->getNumTriangles(), 1);
        EXPECT_EQ(kept->refCount, 1);
    }
    EXPECT_EQ(ReferenceCount::liveObjects(), before);
}

} // namespace
