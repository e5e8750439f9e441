#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) on the project's own code: every C and C++ source of
# src/, public/, platform/, fakes/ and testkit/ as the Windows tree build/win32 compiles it (its
# compile_commands.json, read by clang for the same target; build the tree first), with the
# findings in the project's headers. Each file's result is kept in ~/.cache/corvane/tidy under a
# key of the checks, its compile command and the contents of everything it includes, so a run
# checks again only what changed. It also holds one rule of its own: thread_local variables hold
# only pointers and scalars (the reason is with the rule). Exits non-zero and lists the
# findings when there are any.
# Usage: scripts/check-tidy.sh [files...]   (default: all; CORVANE_TIDY_JOBS sets the parallel runs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
if [ -z "$tidy" ]; then
  echo "check-tidy: clang-tidy is not installed (scripts/setup.sh installs clang-tidy-14)" >&2
  exit 2
fi
tree=$root/build/win32
if [ ! -f "$tree/compile_commands.json" ]; then
  echo "check-tidy: $tree/compile_commands.json is missing (scripts/build.sh win32 makes it)" >&2
  exit 2
fi
exec python3 - "$root" "$tree" "$tidy" "${CORVANE_TIDY_JOBS:-$(nproc)}" "$@" <<'EOF'
import concurrent.futures, hashlib, json, os, re, shlex, subprocess, sys

root, tree, tidy, jobs = sys.argv[1:5]
wanted = {os.path.abspath(f) for f in sys.argv[5:]}
own = ('src/', 'public/', 'platform/', 'fakes/', 'testkit/')
cache = os.path.join(os.environ.get('XDG_CACHE_HOME', os.path.expanduser('~/.cache')),
                     'corvane', 'tidy')
os.makedirs(cache, exist_ok=True)

# The sources and their compile commands, for clang: the GCC cross compiler's target and its C++
# library headers (clang's own headers stand in for GCC's), and the warnings of unused member
# functions and private fields.
entries = {}
for e in json.load(open(os.path.join(tree, 'compile_commands.json'))):
    f = os.path.normpath(os.path.join(e['directory'], e['file']))
    rel = os.path.relpath(f, root)
    if rel.startswith(own) and f.endswith(('.c', '.cc', '.cpp')) and (not wanted or f in wanted):
        entries[f] = e
if not entries:
    sys.exit('check-tidy: no source of the project in ' + tree)
compiler = shlex.split(next(iter(entries.values()))['command'])[0]
target = os.path.basename(compiler).split('-g++')[0].split('-gcc')[0]
probe = subprocess.run([compiler, '-xc++', '-E', '-v', '-'], input='', capture_output=True,
                       text=True).stderr
cxx_dirs = [l.strip() for l in probe.splitlines() if '/include/c++' in l and l.startswith(' ')]
extra = ['--target=' + target, '-Wunused-member-function', '-Wunused-private-field'] + [
    a for d in cxx_dirs for a in ('-isystem', d)]

def clang_args(e):
    args, out, skip = shlex.split(e['command'])[1:], [], 0
    for i, a in enumerate(args):
        if skip:
            skip -= 1
        elif a in ('-o', '-include', '-x'):  # the object, the tests' precompiled header
            skip = 1
        elif a not in ('-c', '-Winvalid-pch'):
            out.append(a)
    return out + extra

# Every file each object was compiled from, as the compiler reported it (ninja's record).
deps, current = {}, None
for line in subprocess.run(['ninja', '-C', tree, '-t', 'deps'], capture_output=True,
                           text=True).stdout.splitlines():
    if not line.startswith(' '):
        current = None if not line else []
        continue
    path = os.path.normpath(os.path.join(tree, line.strip()))
    if current == []:
        deps[path] = current = [path]
    elif current is not None:
        current.append(path)

version = subprocess.run([tidy, '--version'], capture_output=True, text=True).stdout
config = open(os.path.join(root, '.clang-tidy'), 'rb').read()
# Keys name the project's files by their place in the checkout, so that checkouts of the same
# code on one machine share results; other files count by size and time.
file_keys = {}
def file_key(path):
    if path not in file_keys:
        try:
            if path.startswith(root + '/'):
                file_keys[path] = os.path.relpath(path, root) + '=' + hashlib.sha256(
                    open(path, 'rb').read()).hexdigest()
            else:
                st = os.stat(path)
                file_keys[path] = '%s=%d:%d' % (path, st.st_size, st.st_mtime_ns)
        except OSError:
            file_keys[path] = path + '=missing'
    return file_keys[path]

header_filter = '^' + re.escape(root) + '/(src|public|platform|fakes|testkit)/'
def check(f):
    e = entries[f]
    args = clang_args(e)
    h = hashlib.sha256()
    for part in (version, config, file_key(f), json.dumps(args).replace(root, '<root>')):
        h.update(part if isinstance(part, bytes) else part.encode())
    for d in deps.get(f, [f]):
        h.update((file_key(d) + '\n').encode())
    stored = os.path.join(cache, h.hexdigest())
    if os.path.exists(stored):
        return open(stored, encoding='utf-8').read()
    run = subprocess.run([tidy, '--quiet', '--header-filter=' + header_filter, f, '--'] + args,
                         cwd=e['directory'], capture_output=True, text=True)
    findings = [l for l in run.stdout.splitlines()
                if re.search(r': (warning|error): ', l) and l.startswith(root + '/')]
    if run.returncode != 0 and not findings:
        findings = [f + ':1:1: error: clang-tidy failed: ' +
                    (run.stderr.strip().splitlines() or [''])[-1]]
    text = ''.join(os.path.relpath(os.path.normpath(l.split(':', 1)[0]), root) + ':' +
                   l.split(':', 1)[1] + '\n' for l in findings)
    with open(stored + '.tmp', 'w', encoding='utf-8') as out:
        out.write(text)
    os.replace(stored + '.tmp', stored)
    return text

with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, int(jobs))) as pool:
    results = list(pool.map(check, sorted(entries)))
findings = {l for r in results for l in r.splitlines()}

# A rule clang-tidy has no check for: thread_local variables hold only pointers and scalars. With
# the cross compiler's emulated thread storage a thread's storage is freed before the destructors
# of its thread_local objects run, so such a destructor works on freed memory when a thread ends.
plain = re.compile(r'\bthread_local\s+(?:static\s+)?(?:const\s+)?(?:'
                   r'(?:bool|char|wchar_t|int|unsigned|long|short|float|double|size_t|std::size_t|'
                   r'DWORD|HANDLE|HWND|std::u?int(?:8|16|32|64)_t)\b(?!\s*<)'
                   r'|[\w:]+(?:<[^;=]*>)?\s*\*)')
sources = [os.path.join(d, f) for top in own + ('tests/',)
           for d, _, files in os.walk(os.path.join(root, top)) for f in files
           if f.endswith(('.c', '.cc', '.cpp', '.h', '.hpp'))]
for path in sorted(sources):
    rel = os.path.relpath(path, root)
    lines = open(path, encoding='utf-8', errors='replace').read().splitlines()
    for n, line in enumerate(lines, 1):
        code = line.split('//', 1)[0]
        if re.search(r'\bthread_local\b', code) and not plain.search(code):
            findings.add('%s:%d:1: warning: a thread_local variable of a type with a destructor '
                         '(its destructor runs after the thread\'s storage is freed) '
                         '[thread-local-destructor]' % (rel, n))
findings = sorted(findings)
for l in findings:
    print(l)
print('check-tidy: %d files, %d findings' % (len(entries), len(findings)))
sys.exit(1 if findings else 0)
EOF
