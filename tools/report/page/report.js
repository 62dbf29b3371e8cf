// The report page's own script: sorting and filtering the table, and the 3D view of the part a
// row names, drawn with three.js (inlined before this script). It reads the page and the parts'
// data that the page holds; it fetches nothing.
(function () {
    'use strict';

    var table = document.getElementById('files');
    var body = table.tBodies[0];
    var colours = JSON.parse(document.getElementById('colours').textContent);

    // Each row's view data is the script element right after it, as the page was written;
    // sorting moves the rows alone.
    var dataOf = new Map();
    Array.prototype.forEach.call(body.rows, function (row) {
        var next = row.nextElementSibling;
        if (next && next.tagName === 'SCRIPT')
            dataOf.set(row, next);
    });

    // Sorting: a click on a header sorts by its column, a second click the other way. Cells
    // with a data-v attribute sort by that number (empty: no figure, always last), the others
    // by their text.
    var sorted = { column: -1, down: false };
    function sortKey(row, column) {
        var cell = row.cells[column];
        var v = cell.getAttribute('data-v');
        if (v === null)
            return cell.textContent;
        return v === '' ? null : parseFloat(v);
    }
    function compare(a, b, down) {
        if (a === b)
            return 0;
        if (a === null)
            return 1;
        if (b === null)
            return -1;
        var order = typeof a === 'number' ? a - b : a < b ? -1 : 1;
        return down ? -order : order;
    }
    function sortBy(column) {
        sorted.down = sorted.column === column ? !sorted.down : false;
        sorted.column = column;
        var rows = Array.prototype.slice.call(body.rows);
        var keyed = rows.map(function (row, i) {
            return { row: row, key: sortKey(row, column), index: i };
        });
        keyed.sort(function (a, b) {
            return compare(a.key, b.key, sorted.down) || a.index - b.index;
        });
        keyed.forEach(function (k) { body.appendChild(k.row); });
        var headers = table.tHead.rows[0].cells;
        for (var h = 0; h < headers.length; ++h)
            headers[h].setAttribute('aria-sort', h !== column ? 'none'
                                    : sorted.down ? 'descending' : 'ascending');
    }
    Array.prototype.forEach.call(table.tHead.rows[0].cells, function (th, column) {
        if (th.classList.contains('sortable'))
            th.addEventListener('click', function () { sortBy(column); });
    });

    // Filtering: only the files that are not sound.
    var brokenOnly = document.getElementById('broken-only');
    var shownCount = document.getElementById('shown-count');
    document.getElementById('broken-count').textContent =
        String(body.querySelectorAll('tr.broken').length);
    function filter() {
        table.classList.toggle('broken-only', brokenOnly.checked);
        var shown = 0;
        Array.prototype.forEach.call(body.rows, function (row) {
            shown += brokenOnly.checked && !row.classList.contains('broken') ? 0 : 1;
        });
        shownCount.textContent = String(shown);
    }
    brokenOnly.addEventListener('change', filter);
    filter();

    // The 3D view.
    var canvas = document.getElementById('view');
    var caption = document.getElementById('view-caption');
    var renderer = null, scene, camera, model = null;
    var orbit = { theta: -Math.PI / 4, phi: Math.PI / 3, distance: 1, radius: 1 };

    function bytesOf(base64) {
        var text = atob(base64);
        var bytes = new Uint8Array(text.length);
        for (var i = 0; i < text.length; ++i)
            bytes[i] = text.charCodeAt(i);
        return bytes.buffer;
    }
    function indicesOf(part) {
        var buffer = bytesOf(part.triangles);
        return part.wide ? new Uint32Array(buffer) : new Uint16Array(buffer);
    }
    // Quantised positions back to coordinates, about the centre of `box`.
    function coordinates(quantised, part, box) {
        var out = new Float32Array(quantised.length);
        for (var i = 0; i < quantised.length; ++i) {
            var a = i % 3;
            out[i] = part.lower[a] + quantised[i] / 65535 * (part.upper[a] - part.lower[a]) -
                     box.centre[a];
        }
        return out;
    }
    function boxOf(parts) {
        var lower = [Infinity, Infinity, Infinity], upper = [-Infinity, -Infinity, -Infinity];
        parts.forEach(function (part) {
            for (var a = 0; a < 3; ++a) {
                lower[a] = Math.min(lower[a], part.lower[a]);
                upper[a] = Math.max(upper[a], part.upper[a]);
            }
        });
        var centre = [0, 1, 2].map(function (a) { return (lower[a] + upper[a]) / 2; });
        var radius = Math.sqrt([0, 1, 2].reduce(function (s, a) {
            var d = upper[a] - lower[a];
            return s + d * d;
        }, 0)) / 2;
        return { centre: centre, radius: radius > 0 ? radius : 1 };
    }
    function colour(name) { return new THREE.Color(colours[name]); }

    // One part's triangles, flat shaded: the outside light, the inside (back faces) dark, the
    // shells that face the wrong way in their own colour; and its defect edges.
    function addPart(group, part, box) {
        var corners = coordinates(new Uint16Array(bytesOf(part.positions)), part, box);
        var indices = indicesOf(part);
        var flat = new Float32Array(indices.length * 3);
        for (var i = 0; i < indices.length; ++i)
            for (var a = 0; a < 3; ++a)
                flat[3 * i + a] = corners[3 * indices[i] + a];
        var geometry = new THREE.BufferGeometry();
        geometry.setAttribute('position', new THREE.BufferAttribute(flat, 3));
        geometry.computeVertexNormals();
        var turnedFrom = 3 * part.turnedFrom;
        geometry.addGroup(0, turnedFrom, 0);
        geometry.addGroup(turnedFrom, indices.length - turnedFrom, 1);
        function surface(name, side) {
            return new THREE.MeshLambertMaterial({
                color: colour(name), side: side, polygonOffset: true,
                polygonOffsetFactor: 1, polygonOffsetUnits: 1
            });
        }
        group.add(new THREE.Mesh(geometry, [surface('outside', THREE.FrontSide),
                                             surface('turned', THREE.FrontSide)]));
        group.add(new THREE.Mesh(geometry, [surface('inside', THREE.BackSide),
                                             surface('turnedInside', THREE.BackSide)]));
        ['open', 'overused', 'inconsistent'].forEach(function (kind, k) {
            if (!part.edges[k])
                return;
            var ends = new THREE.BufferGeometry();
            ends.setAttribute('position', new THREE.BufferAttribute(
                coordinates(new Uint16Array(bytesOf(part.edges[k])), part, box), 3));
            group.add(new THREE.LineSegments(ends, new THREE.LineBasicMaterial({
                color: colour(kind) })));
        });
    }

    function draw() {
        var x = Math.sin(orbit.phi) * Math.cos(orbit.theta);
        var y = Math.sin(orbit.phi) * Math.sin(orbit.theta);
        var z = Math.cos(orbit.phi);
        var d = orbit.distance * orbit.radius;
        camera.position.set(x * d, y * d, z * d);
        camera.near = Math.max(d - orbit.radius * 1.5, d / 1000);
        camera.far = d + orbit.radius * 1.5;
        camera.lookAt(0, 0, 0);
        camera.updateProjectionMatrix();
        renderer.render(scene, camera);
    }
    var drawPending = false;
    function redraw() {
        if (drawPending)
            return;
        drawPending = true;
        requestAnimationFrame(function () { drawPending = false; draw(); });
    }

    function startRenderer() {
        renderer = new THREE.WebGLRenderer({ canvas: canvas, antialias: true,
                                             preserveDrawingBuffer: true });
        renderer.setPixelRatio(window.devicePixelRatio || 1);
        renderer.setClearColor(colour('background'));
        scene = new THREE.Scene();
        camera = new THREE.PerspectiveCamera(35, 1, 0.1, 10);
        camera.up.set(0, 0, 1); // STL parts stand on the xy plane
        scene.add(new THREE.AmbientLight(0xffffff, 0.45));
        var light = new THREE.DirectionalLight(0xffffff, 0.7);
        light.position.set(0.3, 0.4, 1);
        camera.add(light);
        scene.add(camera);
        resize();
        // Rotate by dragging, zoom with the wheel.
        var dragging = null;
        canvas.addEventListener('pointerdown', function (e) {
            dragging = { x: e.clientX, y: e.clientY };
            if (canvas.setPointerCapture)
                canvas.setPointerCapture(e.pointerId);
        });
        canvas.addEventListener('pointermove', function (e) {
            if (!dragging)
                return;
            orbit.theta -= (e.clientX - dragging.x) * 0.01;
            orbit.phi = Math.min(Math.PI - 0.01,
                                 Math.max(0.01, orbit.phi - (e.clientY - dragging.y) * 0.01));
            dragging = { x: e.clientX, y: e.clientY };
            redraw();
        });
        ['pointerup', 'pointercancel'].forEach(function (name) {
            canvas.addEventListener(name, function () { dragging = null; });
        });
        canvas.addEventListener('wheel', function (e) {
            e.preventDefault();
            orbit.distance = Math.min(20, Math.max(0.2, orbit.distance * Math.exp(e.deltaY * 0.001)));
            redraw();
        }, { passive: false });
        window.addEventListener('resize', function () { resize(); redraw(); });
    }
    function resize() {
        var size = canvas.parentNode.clientWidth || 400;
        renderer.setSize(size, size, true);
        camera.aspect = 1;
    }

    function show(row) {
        var data = dataOf.get(row);
        Array.prototype.forEach.call(body.querySelectorAll('tr.shown'), function (r) {
            r.classList.remove('shown');
        });
        row.classList.add('shown');
        caption.textContent = row.cells[1].textContent;
        if (!data) {
            caption.textContent += ': no mesh to show';
            if (model)
                scene.remove(model);
            model = null;
            if (renderer)
                redraw();
            return;
        }
        var parts = JSON.parse(data.textContent);
        if (!renderer)
            startRenderer();
        if (model)
            scene.remove(model);
        model = new THREE.Group();
        var box = boxOf(parts);
        parts.forEach(function (part) { addPart(model, part, box); });
        scene.add(model);
        var shown = 0, whole = 0;
        parts.forEach(function (part) { shown += part.shownTriangles; whole += part.meshTriangles; });
        if (shown < whole)
            caption.textContent += ' (' + shown + ' of ' + whole + ' triangles shown)';
        orbit.radius = box.radius;
        orbit.distance = 4;
        draw();
    }
    body.addEventListener('click', function (e) {
        var row = e.target.closest ? e.target.closest('tr') : null;
        if (row && row.parentNode === body)
            show(row);
    });

    // The first part with a mesh, or failing that the first row, is shown from the start.
    var first = body.querySelector('tr.has-mesh') || body.rows[0];
    if (first)
        show(first);
})();
