// Records every call of lb, in order, as its name followed by the JSON of its arguments. lb appears a
// moment after the page has loaded, so the readiness probe has to look more than once.
window.calls = [];
setTimeout(function () {
  var lb = {};
  ['stato', 'mood', 'sfondo', 'feel', 'arrivato', 'guarda'].forEach(function (name) {
    lb[name] = function () { window.calls.push(name + JSON.stringify(Array.from(arguments))); };
  });
  window.lb = lb;
}, 400);
