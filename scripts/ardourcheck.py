"""What the project's Ardour scripts share: a home of their own in a work
folder (Ardour's plug-in cache and configuration and the plug-in's user
folders stay there), the built bundle scanned by Ardour's VST 3 scanner, the
notes script in Ardour's script folder, and runs of Ardour's headless tools
with a time limit, pinned to the cores builds and tests use."""
import os
import shutil
import subprocess
import sys
import tempfile

ARDOUR_LIBS = '/usr/lib/ardour7'
HERE = os.path.dirname(os.path.abspath(__file__))
# Cores 13 and 14 are kept for benchmarks.
CORES = '0-12'


class Hung(Exception):
    """A run that did not end within its limit; the output it gave."""

    def __init__(self, output):
        super().__init__('timed out')
        self.output = output


def bundle_of(path):
    bundle = os.path.abspath(path)
    if not bundle.endswith('.vst3'):
        bundle = os.path.join(bundle, 'Morv V.vst3')
    if not os.path.isdir(bundle):
        sys.exit('no bundle at ' + bundle)
    if shutil.which('ardour7-lua') is None:
        sys.exit('ardour7-lua not found: apt-get install ardour')
    return bundle


class Home:
    """A work folder with HOME and the XDG folders inside it, the bundle
    linked into ~/.vst3 and scanned, and the notes script installed."""

    def __init__(self, bundle, prefix):
        self.work = tempfile.mkdtemp(prefix=prefix)
        home = os.path.join(self.work, 'home')
        os.makedirs(os.path.join(home, '.vst3'))
        os.symlink(bundle, os.path.join(home, '.vst3', 'Morv V.vst3'))
        config = os.path.join(home, '.config')
        scripts = os.path.join(config, 'ardour7', 'scripts')
        os.makedirs(scripts)
        shutil.copy(os.path.join(HERE, 'ardour-notes.lua'), scripts)
        self.env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config,
                        XDG_DATA_HOME=os.path.join(home, '.local', 'share'), TMPDIR=self.work)
        scan_env = dict(self.env, LD_LIBRARY_PATH=ARDOUR_LIBS)
        self.run([os.path.join(ARDOUR_LIBS, 'ardour-vst3-scanner'), '-q', '-f',
                  os.path.join(home, '.vst3', 'Morv V.vst3')], env=scan_env)

    def path(self, *parts):
        return os.path.join(self.work, *parts)

    def run(self, command, timeout=900, env=None, check=True):
        """The command's output; Hung when it outlives timeout (it is killed)."""
        try:
            done = subprocess.run(['taskset', '-c', CORES] + command, env=env or self.env,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                  timeout=timeout, errors='replace')
        except subprocess.TimeoutExpired as expired:
            out = expired.stdout or ''
            raise Hung(out if isinstance(out, str) else out.decode('utf-8', 'replace'))
        if check and done.returncode != 0:
            sys.exit('%s failed (%d):\n%s' % (command[0], done.returncode, done.stdout[-4000:]))
        return done.stdout

    def lua(self, script, *args, timeout=900):
        # Line by line, so that a run killed for hanging shows how far it came.
        return self.run(['stdbuf', '-oL', 'ardour7-lua', os.path.join(HERE, script)] + [str(a) for a in args],
                        timeout=timeout)

    def close(self):
        shutil.rmtree(self.work, ignore_errors=True)


def lines(output, kind):
    """The tab-separated fields of the output lines that start with kind."""
    return [line.split('\t')[1:] for line in output.splitlines() if line.split('\t')[0] == kind]
