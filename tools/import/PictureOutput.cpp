/*
 * Draws a built mesh as a PNG and places it on disk, gathering path, size and outcome in one local
 * record. A refusal in the settings ends the work before anything is drawn. Otherwise drawing,
 * encoding and placing follow in that order, and each exit moves the record into the report.
 */
#include "PictureOutput.h"

#include <exception>
#include <new>

#include "MeshWriter.h"

namespace stlio {

void writePicture(const PictureSettings& settings, const std::string& inputPath,
                  const std::string& shownAs, const znGeom::CompactMesh& mesh,
                  const MeshDefects& defects, FileReport& report) {
    PictureRecord record;
    record.path = outputPathFor(settings.where, shownAs);
    record.width = settings.options.width;
    record.height = settings.options.height;
    if (!settings.where.refusal.empty()) {
        record.failure = settings.where.refusal;
        report.picture = std::move(record);
        return;
    }
    std::vector<std::uint8_t> png;
    try {
        png = encodePng(renderMesh(mesh, defects, settings.options));
    } catch (const std::bad_alloc&) {
        record.failure = "out of memory while drawing it";
    } catch (const std::exception& e) {
        record.failure = e.what();
    }
    // The whole PNG is in memory by now, so a drawing that failed never reaches the output path.
    if (record.failure.empty()) {
        PlacedFile placed =
            placeFile(settings.where, inputPath, record.path,
                      [&](const std::string& file) { return writeFileBytes(file, png); });
        record.replaced = placed.replaced;
        record.linkTarget = std::move(placed.linkTarget);
        record.failure = std::move(placed.failure);
    }
    report.picture = std::move(record);
}

} // namespace stlio
