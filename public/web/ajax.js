// Page-side helpers for calls to native modules ("public\ajax.js" beside the program):
//   Ajax(url)            a request object for one module URL
//   .requestSync(method, body, args)
//                        one synchronous request: the method is the handler's name, every
//                        member of args is a request header of that name (its value as text,
//                        percent-encoded as UTF-8); the answer comes back as a page value by its
//                        MIME type; a failed call throws an Error with the status text
//   ajaxWrapFunc(fn)     registers a page function under a global name and answers the name,
//                        which native code calls back; any other value is answered unchanged
//   nrequire(url)        loads a module's client script (request method "nrequire") and answers
//                        the value of that script (the client object); kept per URL
(function (g) {
  'use strict';

  function dateOf(text) {
    // "yyyy/mm/dd hh:nn:ss" in local time.
    var m = /^(\d{4})\/(\d{1,2})\/(\d{1,2})(?: (\d{1,2}):(\d{1,2}):(\d{1,2}))?$/.exec(text);
    if (!m) return new Date(NaN);
    return new Date(+m[1], +m[2] - 1, +m[3], +(m[4] || 0), +(m[5] || 0), +(m[6] || 0));
  }

  var answerOf = {
    'text/plain': function (t) { return t; },
    'application/boolean': function (t) { return t === 'true'; },
    'application/integer': function (t) { return parseInt(t, 10); },
    'application/float': function (t) { return parseFloat(t); },
    'application/datetime': dateOf,
    'application/json': function (t) { return t === '' ? null : JSON.parse(t); }
  };

  function mimeOf(x) {
    var type = x.getResponseHeader('Content-Type') || '';
    return type.split(';')[0].replace(/^\s+|\s+$/g, '').toLowerCase();
  }

  function headerValue(v) {
    return encodeURIComponent(String(v));
  }

  function send(method, url, body, args) {
    var x = new XMLHttpRequest();
    x.open(method, url, false);
    if (args) {
      for (var name in args) {
        if (Object.prototype.hasOwnProperty.call(args, name)) {
          x.setRequestHeader(name, headerValue(args[name]));
        }
      }
    }
    x.send(body === undefined || body === null ? '' : String(body));
    if (x.status < 200 || x.status > 299) {
      throw new Error(x.statusText || ('request failed: ' + method + ' ' + url));
    }
    return x;
  }

  function Ajax(url) {
    if (!(this instanceof Ajax)) return new Ajax(url);
    this.url = String(url);
  }

  Ajax.prototype.requestSync = function (method, body, args) {
    var x = send(String(method), this.url, body, args);
    var convert = answerOf[mimeOf(x)];
    if (convert) return convert(x.responseText);
    return x.responseText === '' ? undefined : x.responseText;
  };

  var wrapped = 0;
  function ajaxWrapFunc(fn) {
    if (typeof fn !== 'function') return fn;
    if (!Object.prototype.hasOwnProperty.call(fn, '__ajaxName')) {
      var name = '__ajaxFunc' + (++wrapped);
      g[name] = fn;
      Object.defineProperty(fn, '__ajaxName', { value: name });
    }
    return fn.__ajaxName;
  }

  var modules = {};
  function nrequire(url) {
    url = String(url);
    if (!Object.prototype.hasOwnProperty.call(modules, url)) {
      var x = send('nrequire', url, '', null);
      modules[url] = (0, eval)(x.responseText);
    }
    return modules[url];
  }

  g.Ajax = Ajax;
  g.ajaxWrapFunc = ajaxWrapFunc;
  g.nrequire = nrequire;
})(this);
