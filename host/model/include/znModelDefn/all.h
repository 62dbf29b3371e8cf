#pragma once

// Every class of the model framework. Threads: entities as entity.h says, one model on one
// thread at a time; the option manager from any thread, as options.h says.
#include <znModelDefn/context.h>
#include <znModelDefn/entity.h>
#include <znModelDefn/mesh.h>
#include <znModelDefn/model.h>
#include <znModelDefn/options.h>
#include <znModelDefn/presentation.h>
#include <znModelDefn/product.h>
#include <znModelDefn/representation.h>
#include <znModelDefn/strings.h>
#include <znModelDefn/tessellation.h>
