#!/usr/bin/env python3
"""Builds the plug-in's client script resource from its readable source: drops whole-line
comments, indentation and blank lines (every statement of the source ends with its own
semicolon or brace, so lines stay as they are), and refuses a script that is not plain ASCII or
does not hold the URL placeholder exactly once.

Usage: minify_client.py <source.js> <output.js>
"""
import sys


def main(source, output):
    with open(source, 'rb') as f:
        data = f.read()
    try:
        text = data.decode('ascii')
    except UnicodeDecodeError as e:
        sys.exit('%s: not ASCII at byte %d' % (source, e.start))
    if text.count('%url%') != 1:
        sys.exit('%s: the URL placeholder must occur exactly once' % source)
    lines = []
    for line in text.splitlines():
        stripped = line.strip()
        if not stripped or stripped.startswith('//'):
            continue
        lines.append(stripped)
    with open(output, 'wb') as f:
        f.write('\n'.join(lines).encode('ascii'))


if __name__ == '__main__':
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
