#!/usr/bin/env python3
"""Cuts seeds for fuzz_catalog_import from the real catalog files: small well-formed books
of single Bausteine from the Kompendium XML, small OSCAL catalogs from the BSI's JSON files
and the Grundschutz++ profile unchanged. Further seeds reach the parameters and the imports:
a catalog of the Kernel controls that insert parameters, and variants of the profile that set
parameters, import one catalog several times with overlapping selections, or have one import
too many. Beside them, in REFERENCES, small cuts of the catalogs the profile refers to, laid
out as in the BSI's repository.
Usage: collect-catalog-seeds.py FIXTURES_DIR OUT_DIR REFERENCES_DIR"""

import copy
import json
import pathlib
import re
import sys

fixtures, out, references = (pathlib.Path(argument) for argument in sys.argv[1:4])
out.mkdir(parents=True, exist_ok=True)
gspp = fixtures / "gspp" / "control_layer"
sources = gspp / "Grundschutz++" / "sources"
# Larger seeds slow every run down without adding structure.
max_seed_bytes = 24 * 1024
bausteine_per_seed_kind = 12

BAUSTEIN_TITLE = re.compile(r"<title>[A-Z]{3,4}(\.\d+)+ ")


def kompendium_seeds():
    """Each Baustein section, with its chapter around it, as a book of its own."""
    lines = (fixtures / "XML_Kompendium_2023.xml").read_text(encoding="utf-8").splitlines(keepends=True)
    head = lines[:2]  # the XML declaration and the book's start tag with its namespaces
    chapter_start = chapter_title = None
    seeds = []
    index = 0
    while index < len(lines):
        line = lines[index]
        if line.startswith("<chapter"):
            chapter_start, chapter_title = line, lines[index + 1]
        if line.startswith("<section") and index + 1 < len(lines) and BAUSTEIN_TITLE.match(lines[index + 1]):
            depth, end = 0, index
            while True:
                depth += lines[end].count("<section") - lines[end].count("</section>")
                if depth == 0:
                    break
                end += 1
            body = "".join(head + [chapter_start, chapter_title] + lines[index:end + 1] + ["</chapter>\n</book>\n"])
            seeds.append(body.encode("utf-8"))
            index = end
        index += 1
    small = sorted((seed for seed in seeds if len(seed) <= max_seed_bytes), key=len)
    # The smallest ones and some spread over the rest of the sizes.
    step = max(1, len(small) // bausteine_per_seed_kind)
    return list(dict.fromkeys(small[:bausteine_per_seed_kind] + small[::step]))


def cut(node, groups, controls, keep=None):
    """A copy of a catalog or group with the first GROUPS groups on every level and the first
    CONTROLS controls in each (or, with KEEP, exactly the controls named there)."""
    node = copy.deepcopy(node)
    if "groups" in node:
        kept = [cut(group, groups, controls, keep) for group in node["groups"]]
        kept = [group for group in kept if group.get("groups") or group.get("controls")]
        node["groups"] = kept if keep else kept[:groups]
    if "controls" in node:
        chosen = [control for control in node["controls"] if keep is None or control["id"] in keep]
        node["controls"] = chosen if keep else chosen[:controls]
        for control in node["controls"]:
            if "controls" in control:
                control["controls"] = control["controls"][:2]
    return node


def write_json(path, document):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(document, ensure_ascii=False, separators=(",", ":")), encoding="utf-8")


def oscal_seeds():
    catalogs = [
        sources / "catalogs" / "Kernel" / "BSI-Stand-der-Technik-Kernel-catalog.json",
        sources / "catalogs" / "Methodik-Grundschutz++" / "BSI-Methodik-Grundschutz++-catalog.json",
        gspp / "Risikomanagement" / "BSI-Anforderungen-zum-Risikomanagement-catalog.json",
        gspp / "ISO27001" / "ISO27001-AnnexA-catalog.json",
    ]
    seeds = {}
    for path in catalogs:
        document = json.loads(path.read_text(encoding="utf-8"))
        for groups, controls in ((1, 1), (1, 3), (2, 2)):
            seeds[f"{path.stem}-{groups}x{controls}.json"] = {"catalog": cut(document["catalog"], groups, controls)}
    seeds = {name: seed for name, seed in seeds.items() if len(json.dumps(seed)) <= max_seed_bytes}
    profile = sources / "profiles" / "Grundschutz++-profile.json"
    seeds["Grundschutz++-profile.json"] = json.loads(profile.read_text(encoding="utf-8"))
    return seeds


KERNEL = sources / "catalogs" / "Kernel" / "BSI-Stand-der-Technik-Kernel-catalog.json"
PROFILE = sources / "profiles" / "Grundschutz++-profile.json"
# One more than the importer takes.
too_many_imports = 65


def kernel_reference():
    """The cut of the Kernel catalog that stands beside the profile."""
    return {"catalog": cut(json.loads(KERNEL.read_text(encoding="utf-8"))["catalog"], 1, 2)}


def controls(node):
    for control in node.get("controls", []):
        yield control
        yield from controls(control)
    for group in node.get("groups", []):
        yield from controls(group)


def inserts_parameter(control):
    return "insert: param" in json.dumps(control.get("parts", []))


def parameter_seeds():
    seeds = {}
    kernel = json.loads(KERNEL.read_text(encoding="utf-8"))["catalog"]
    inserting = [control["id"] for group in kernel["groups"] for sub in group.get("groups", [])
                 for control in sub.get("controls", []) if any(inserts_parameter(c) for c in controls(control))]
    seeds["Kernel-parameters.json"] = {"catalog": cut(kernel, 0, 0, set(inserting[:2]))}

    profile = json.loads(PROFILE.read_text(encoding="utf-8"))
    reference_ids = [control["id"] for control in controls(kernel_reference()["catalog"])]
    parameter_ids = [param["id"] for control in controls(kernel_reference()["catalog"])
                     for param in control.get("params", [])]
    with_values = copy.deepcopy(profile)
    with_values["profile"].setdefault("modify", {})["set-parameters"] = (
        with_values["profile"].get("modify", {}).get("set-parameters", []) +
        [{"param-id": param, "values": ["Wert A", "Wert B"]} for param in parameter_ids])
    seeds["profile-set-parameters.json"] = with_values
    repeated = copy.deepcopy(profile)
    kernel_import = next(entry for entry in profile["profile"]["imports"] if "include-all" in entry)
    for children in ("yes", "no"):
        repeated["profile"]["imports"].append({"href": kernel_import["href"], "include-controls": [
            {"with-ids": reference_ids[:2], "with-child-controls": children}]})
    seeds["profile-repeated-imports.json"] = repeated
    too_many = copy.deepcopy(profile)
    too_many["profile"]["imports"] = [kernel_import] * too_many_imports
    seeds["profile-too-many-imports.json"] = too_many
    return seeds


def write_references():
    profile = json.loads((sources / "profiles" / "Grundschutz++-profile.json").read_text(encoding="utf-8"))
    wanted = set()
    for entry in profile["profile"]["imports"]:
        for choice in entry.get("include-controls", []):
            wanted.update(choice.get("with-ids", []))
    write_json(references / KERNEL.relative_to(gspp), kernel_reference())
    methodik = sources / "catalogs" / "Methodik-Grundschutz++" / "BSI-Methodik-Grundschutz++-catalog.json"
    document = json.loads(methodik.read_text(encoding="utf-8"))
    write_json(references / methodik.relative_to(gspp), {"catalog": cut(document["catalog"], 1, 2)})
    risk = gspp / "Risikomanagement" / "BSI-Anforderungen-zum-Risikomanagement-catalog.json"
    document = json.loads(risk.read_text(encoding="utf-8"))
    write_json(references / risk.relative_to(gspp), {"catalog": cut(document["catalog"], 0, 0, wanted)})


for number, seed in enumerate(kompendium_seeds()):
    (out / f"kompendium-{number:02}.xml").write_bytes(seed)
for name, document in (oscal_seeds() | parameter_seeds()).items():
    write_json(out / name, document)
write_references()
print(f"{len(list(out.iterdir()))} seeds in {out}, references in {references}")
