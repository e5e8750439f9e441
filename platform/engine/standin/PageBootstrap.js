// The page objects of every document, written in script over a few native primitives (N):
// window, document.title, location, timers, XMLHttpRequest, dialogs, window.open, console.
// Evaluated as one expression (the function below) and called with the primitives. Built into
// the stand-in engine as a text constant (kPageBootstrap).
(function(N) {
var g = this, title = '';
g.window = g;
g.self = g;
g.top = g;
g.parent = g;
// The legacy accessor definers every object has in browsers. Engine extensions call them
// without an object at their top level to define a global page object; browsers take the
// global object then, where Duktape's own definers throw, so these replace them.
function definer(kind) {
  return function(name, fn) {
    var d = {enumerable: true, configurable: true};
    d[kind] = fn;
    Object.defineProperty(this == null ? g : Object(this), String(name), d);
  };
}
Object.defineProperty(
    Object.prototype, '__defineGetter__',
    {value: definer('get'), writable: true, configurable: true});
Object.defineProperty(
    Object.prototype, '__defineSetter__',
    {value: definer('set'), writable: true, configurable: true});
var doc = {};
Object.defineProperty(doc, 'title', {
  get: function() {
    return title;
  },
  set: function(v) {
    title = String(v);
    N.setTitle(title);
  },
  enumerable: true
});
var loc = {};
Object.defineProperty(loc, 'href', {
  get: function() {
    return N.url();
  },
  set: function(v) {
    N.navigate(String(v));
  },
  enumerable: true
});
loc.assign = loc.replace = function(u) {
  N.navigate(String(u));
};
loc.reload = function() {
  N.navigate(N.url());
};
loc.toString = function() {
  return N.url();
};
doc.location = loc;
g.document = doc;
g.location = loc;
N.initTitle = function(t) {
  doc.title = t;
};
doc.write = function() {
  N.write(Array.prototype.join.call(arguments, ''));
};
doc.writeln = doc.write;

var timers = {}, nextTimer = 1;
function addTimer(fn, ms, repeat, args) {
  var id = nextTimer++;
  timers[id] = {fn: fn, ms: (+ms) || 0, repeat: repeat, args: args};
  N.setTimer(id, timers[id].ms);
  return id;
}
g.setTimeout = function(fn, ms) {
  return addTimer(fn, ms, false, Array.prototype.slice.call(arguments, 2));
};
g.setInterval = function(fn, ms) {
  return addTimer(fn, ms, true, Array.prototype.slice.call(arguments, 2));
};
g.clearTimeout = g.clearInterval = function(id) {
  delete timers[id];
};
N.onTimer = function(id) {
  var t = timers[id];
  if (!t) return;
  if (t.repeat)
    N.setTimer(id, t.ms);
  else
    delete timers[id];
  if (typeof t.fn === 'function')
    t.fn.apply(g, t.args);
  else
    (0, eval)(String(t.fn));
};

var pending = {}, nextRequest = 1;
function XMLHttpRequest() {
  this.readyState = 0;
  this.status = 0;
  this.statusText = '';
  this.responseText = '';
  this.response = '';
  this.onreadystatechange = null;
  this.onload = null;
  this.onerror = null;
  this._headers = [];
  this._responseHeaders = '';
}
XMLHttpRequest.UNSENT = 0;
XMLHttpRequest.OPENED = 1;
XMLHttpRequest.HEADERS_RECEIVED = 2;
XMLHttpRequest.LOADING = 3;
XMLHttpRequest.DONE = 4;
var X = XMLHttpRequest.prototype;
X._state = function(s) {
  this.readyState = s;
  if (typeof this.onreadystatechange === 'function') this.onreadystatechange();
};
X.open = function(method, url, async) {
  // Like browsers, only the standard methods are normalised; others keep their case.
  var m = String(method), upper = m.toUpperCase();
  this._method = /^(DELETE|GET|HEAD|OPTIONS|POST|PUT)$/.test(upper) ? upper : m;
  this._url = String(url);
  this._async = async === undefined ? true : !!async;
  this._aborted = false;
  this._state(1);
};
X.setRequestHeader = function(k, v) {
  this._headers.push(k + ': ' + v);
};
X._finish = function(r) {
  if (r.error) {
    this.status = 0;
    this._state(4);
    if (typeof this.onerror === 'function') this.onerror();
    return;
  }
  this.status = r.status;
  this.statusText = r.statusText;
  this._responseHeaders = r.headers;
  this.responseText = this.response = r.body;
  this._state(2);
  this._state(3);
  this._state(4);
  if (typeof this.onload === 'function') this.onload();
};
X.send = function(body) {
  var b = (body === undefined || body === null) ? null : String(body);
  if (!this._async) {
    this._finish(N.request(this._method, this._url, this._headers.join('\r\n'), b, 0));
    return;
  }
  var id = nextRequest++;
  pending[id] = this;
  N.request(this._method, this._url, this._headers.join('\r\n'), b, id);
};
X.abort = function() {
  this._aborted = true;
};
X.getAllResponseHeaders = function() {
  return this._responseHeaders;
};
X.getResponseHeader = function(name) {
  var lines = this._responseHeaders.split('\r\n'), n = String(name).toLowerCase();
  for (var i = 0; i < lines.length; i++) {
    var c = lines[i].indexOf(':');
    if (c > 0 && lines[i].substring(0, c).toLowerCase() === n)
      return lines[i].substring(c + 1).replace(/^\s+/, '');
  }
  return null;
};
N.onRequestDone = function(id, r) {
  var x = pending[id];
  delete pending[id];
  if (x && !x._aborted) x._finish(r);
};
g.XMLHttpRequest = XMLHttpRequest;

g.alert = function(m) {
  N.dialog(0, String(m === undefined ? '' : m), '');
};
g.confirm = function(m) {
  return N.dialog(1, String(m === undefined ? '' : m), '') !== null;
};
g.prompt = function(m, d) {
  return N.dialog(2, String(m === undefined ? '' : m), d === undefined ? '' : String(d));
};
g.open = function(url, name) {
  N.open(url ? String(url) : 'about:blank', name ? String(name) : '');
  return null;
};
g.close = function() {
  N.close();
};
var log = function() {
  N.console(Array.prototype.join.call(arguments, ' '));
};
g.console = {
  log: log,
  info: log,
  warn: log,
  error: log,
  debug: log
};
g.navigator = {
  userAgent:
      'Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/31.0.1650.57 Safari/537.36'
};
N.fireLoad = function() {
  if (typeof g.onload === 'function') g.onload();
};
})
