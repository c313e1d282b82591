/*
 * Holds a browser script as constant text and hands it out unchanged. The script reads
 * document.currentScript at once, because that is null in later callbacks, and resolves the token
 * address against its own address rather than the page's. Ticking the box locks it while the
 * request runs; only status 200 with a non-empty string token reaches the callback, and any other
 * outcome unlocks the box and calls error-callback. The page's onload function is called last,
 * after window.turnstile is set and the document is parsed, so it can render straight away. reset
 * and remove do nothing.
 */
#include "Widget.h"

// Plain ES5 so that any web view runs it. The onload name is read by the script from its own address;
// the server never copies request text into the script.
static constexpr std::string_view script = R"js((function () {
  var me = document.currentScript;
  var base = me && me.src ? me.src : location.href;

  function box(opts) {
    var root = document.createElement('div');
    root.setAttribute('role', 'group');
    root.style.cssText = 'box-sizing:border-box;width:300px;height:65px;display:flex;align-items:center;' +
      'gap:12px;padding:0 14px;border:1px solid #d0d0d0;border-radius:6px;background:#fafafa;' +
      'font:14px system-ui,sans-serif;color:#222';
    var label = document.createElement('label');
    label.style.cssText = 'display:flex;align-items:center;gap:12px;cursor:pointer;flex:1';
    var check = document.createElement('input');
    check.type = 'checkbox';
    check.id = 'lumetto-human-check';
    check.style.cssText = 'width:24px;height:24px;margin:0;cursor:pointer';
    var text = document.createElement('span');
    text.textContent = "I'm human";
    label.appendChild(check);
    label.appendChild(text);
    var mark = document.createElement('span');
    mark.textContent = 'lumetto-standin';
    mark.style.cssText = 'font-size:10px;color:#888';
    root.appendChild(label);
    root.appendChild(mark);

    check.addEventListener('change', function () {
      if (!check.checked) return;
      check.disabled = true;
      text.textContent = 'Checking…';
      var request = new XMLHttpRequest();
      request.open('POST', new URL('/turnstile/token', base).href);
      request.onload = function () {
        var token = null;
        try { token = JSON.parse(request.responseText).token; } catch (e) {}
        if (request.status === 200 && typeof token === 'string' && token) {
          text.textContent = 'Success!';
          if (typeof opts.callback === 'function') opts.callback(token);
        } else {
          failed();
        }
      };
      request.onerror = failed;
      request.send();
    });

    function failed() {
      check.checked = false;
      check.disabled = false;
      text.textContent = "I'm human";
      if (typeof opts['error-callback'] === 'function') opts['error-callback']('failed');
    }
    return root;
  }

  window.turnstile = {
    render: function (target, opts) {
      var el = typeof target === 'string' ? document.querySelector(target) : target;
      if (!el) return undefined;
      el.appendChild(box(opts || {}));
      return 'lumetto-standin';
    },
    reset: function () {},
    remove: function () {}
  };

  var onload = new URL(base).searchParams.get('onload');
  function start() {
    if (onload && typeof window[onload] === 'function') window[onload]();
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
})();
)js";

// The view points at a string literal, which lives as long as the program, so callers may keep it
// without copying. The literal ends at the first closing parenthesis followed by js and a double
// quote, so the script text must not contain that sequence.
std::string_view widgetScript() { return script; }
