"""korvala-cli under strace: every file a run replaces reaches the disk
before it takes its name, and the folder is flushed after the rename.

Usage: check_durable_saves.py KORVALA_CLI
"""
import os
import re
import subprocess
import sys
import tempfile

cli = sys.argv[1]
POINTS = b'3\r\nP1 7012345.678 412345.120 123.456\r\nP2 7012350.000 412350.000 124.000\r\n'

# fsync(3</tmp/x/.pts.txt.bak.korvala-AbC123>) = 0
FLUSH = re.compile(r'^(?:\d+ +)?f(?:data)?sync\(\d+<(?P<path>[^>]*)>\)\s+= (?P<result>-?\d+)')
RENAME = re.compile(r'^(?:\d+ +)?rename(?:at2?)?\((?:AT_FDCWD, )?"(?P<old>[^"]*)", (?:AT_FDCWD, )?"(?P<new>[^"]*)"'
                    r'(?:, \w+)?\)\s+= (?P<result>-?\d+)')
SAVED = re.compile(r'^\..+\.korvala-[A-Za-z0-9]{6}$')


def trace_run(folder, args):
    trace = os.path.join(folder, '..', os.path.basename(folder) + '.trace')
    # LeakSanitizer cannot work under ptrace; the sanitized build's leaks
    # are checked by every other test.
    env = dict(os.environ)
    env['ASAN_OPTIONS'] = ':'.join(filter(None, [env.get('ASAN_OPTIONS', ''), 'detect_leaks=0']))
    subprocess.run(['strace', '-f', '-qq', '-y', '-o', trace,
                    '-e', 'trace=fsync,fdatasync,rename,renameat,renameat2', cli] + args,
                   cwd=folder, check=True, stdout=subprocess.DEVNULL, env=env)
    with open(trace, encoding='utf-8', errors='replace') as f:
        lines = f.read().splitlines()
    os.remove(trace)
    return lines


def check_order(folder, lines):
    """Each rename: its file flushed before, its folder flushed after."""
    flushed = set()
    pending_folder = None
    renamed = []
    for line in lines:
        m = FLUSH.match(line)
        if m:
            if m.group('result') != '0':
                sys.exit(f'a flush failed: {line}')
            path = os.path.realpath(m.group('path'))
            flushed.add(path)
            if pending_folder is not None and path == pending_folder:
                pending_folder = None
            continue
        m = RENAME.match(line)
        # Only a save's temporary file takes a target's name (the run's
        # lock file is renamed too, which saves nothing).
        if not m or not SAVED.match(os.path.basename(m.group('old'))):
            continue
        if pending_folder is not None:
            sys.exit(f'renamed again before the folder {pending_folder} was flushed: {line}')
        old = os.path.realpath(os.path.join(folder, m.group('old')))
        new = os.path.realpath(os.path.join(folder, m.group('new')))
        if old not in flushed:
            sys.exit(f'renamed without flushing the file first: {line}')
        pending_folder = os.path.dirname(new)
        renamed.append(os.path.relpath(new, folder))
    if pending_folder is not None:
        sys.exit(f'the folder {pending_folder} was not flushed after the last rename')
    return renamed


with tempfile.TemporaryDirectory() as top:
    folder = os.path.join(top, 'run')
    os.mkdir(folder)
    os.mkdir(os.path.join(folder, 'sub'))
    for name in ('pts.txt', 'sub/other.txt'):
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(POINTS)

    replaced = check_order(folder, trace_run(folder, ['pts.txt', 'sub/other.txt']))
    users = sorted(name for name in replaced if '.korvala-' not in name)
    expected = sorted(['pts.txt.bak', 'pts.txt', 'pts.txt.dxf',
                       'sub/other.txt.bak', 'sub/other.txt', 'sub/other.txt.dxf'])
    if users != expected:
        sys.exit(f'replaced {users}, expected {expected}')
    print('flushed in order:', ', '.join(replaced))
