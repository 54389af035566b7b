#!/usr/bin/env python3
"""Builds the built-in help page from its template, embedding the screen pictures as data URIs so that the
program can write the help as a single file."""
import base64
import pathlib
import re
import sys

help_dir = pathlib.Path(sys.argv[1])
template = (help_dir / "help-template.html").read_text(encoding="utf-8")


def embed(match):
    picture = help_dir / "pictures" / match.group(1)
    if not picture.exists():
        return ""
    data = base64.b64encode(picture.read_bytes()).decode("ascii")
    return f'<img alt="" src="data:image/png;base64,{data}">'


# The version comes from the one place that holds it, the project() line of CMakeLists.txt.
cmake = (pathlib.Path(__file__).resolve().parent.parent / "CMakeLists.txt").read_text(encoding="utf-8")
version = re.search(r"project\(\s*\S+\s+VERSION\s+([0-9.]+)", cmake).group(1)

page = re.sub(r"\{\{IMG:([^}]+)\}\}", embed, template).replace("{{VERSION}}", version)
(help_dir / "我的缘网簿使用帮助.html").write_text(page, encoding="utf-8")
