#pragma once

// Stands in front of the host stand-in's extension for the builds that must keep to the host
// contract: any include of it there fails the build.
#error "the tool's analysis and its contract build of the import floor use the host contract alone"
