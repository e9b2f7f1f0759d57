// The maker's dashboard: asks for the token, reads /api/summary with it and draws the charts. The
// token stays in this tab's sessionStorage (never in an address); each chart's numbers are kept on its
// figure (data-values) and in window.dashboardCharts, as drawn.
(function () {
  'use strict';
  var tokenKey = 'stallkeeper-dashboard-token';
  var colours = ['#2f9e6a', '#db389e', '#3a6fd8', '#e0a020'];
  var form = document.getElementById('ask');
  var tokenField = document.getElementById('token');
  var byField = document.getElementById('by');
  var status = document.getElementById('status');
  var adRequests = document.getElementById('ad-requests');
  var plots = {};
  window.dashboardCharts = {};

  function say(text, isError) {
    status.textContent = text;
    status.className = isError ? 'error' : '';
  }

  function storedToken() {
    try { return sessionStorage.getItem(tokenKey) || ''; } catch (e) { return ''; }
  }
  function keepToken(token) {
    try {
      if (token) sessionStorage.setItem(tokenKey, token); else sessionStorage.removeItem(tokenKey);
    } catch (e) { /* a page without storage asks again next time */ }
  }

  function clearCharts() {
    Object.keys(plots).forEach(function (name) { plots[name].destroy(); });
    plots = {};
    window.dashboardCharts = {};
    adRequests.textContent = '';
    adRequests.removeAttribute('data-value');
    document.querySelectorAll('figure.chart').forEach(function (f) {
      f.textContent = '';
      f.removeAttribute('data-values');
    });
  }

  // A count the server does not know (null) stays unknown: a gap, not a zero bar.
  function count(v) { return typeof v === 'number' && isFinite(v) && v >= 0 ? v : null; }
  function list(v) { return Array.isArray(v) ? v : []; }

  // One chart over categories (days, levels, outcomes): x is their index, the axis shows their labels.
  // `bars`: side by side bars, else lines with points.
  function draw(name, xLabel, labels, series, bars) {
    var figure = document.getElementById('chart-' + name);
    figure.textContent = '';
    var x = labels.map(function (_, i) { return i; });
    var data = [x].concat(series.map(function (s) { return s.values; }));
    var values = { labels: labels, series: {} };
    series.forEach(function (s, i) { values.series[s.label] = data[i + 1]; });
    figure.setAttribute('data-values', JSON.stringify(values));
    window.dashboardCharts[name] = values;
    if (labels.length === 0) {
      var empty = document.createElement('p');
      empty.className = 'empty';
      empty.textContent = 'No records yet.';
      figure.appendChild(empty);
      return;
    }
    var width = Math.max(280, figure.clientWidth || 560);
    var n = series.length;
    var opts = {
      width: width,
      height: 220,
      // Counts: the y axis starts at 0, so bars compare by their heights.
      scales: { x: { time: false, range: function () { return [-0.5, labels.length - 0.5]; } },
                y: { range: function (u, min, max) { return [0, max > 0 ? max * 1.1 : 1]; } } },
      axes: [
        { splits: function () { return x; }, values: function (u, splits) { return splits.map(function (i) { return labels[i] === undefined ? '' : String(labels[i]); }); } },
        {}
      ],
      legend: { show: true },
      series: [{ label: xLabel, value: function (u, i) { return i == null ? '' : String(labels[i]); } }].concat(series.map(function (s, i) {
        var line = { label: s.label, stroke: colours[i % colours.length], width: 2 };
        if (bars) {
          line.fill = colours[i % colours.length];
          line.paths = uPlot.paths.bars({ size: [0.8 / n, 80], align: n === 1 ? 0 : (i < n / 2 ? -1 : 1) });
          line.points = { show: false };
        } else {
          line.points = { show: true, size: 6 };
        }
        return line;
      })),
      hooks: { draw: [function () { figure.setAttribute('data-drawn', 'true'); }] }
    };
    plots[name] = new uPlot(opts, data, figure);
  }

  function show(summary) {
    clearCharts();
    var openings = list(summary.openings);
    draw('openings', summary.by === 'hour' ? 'hour' : 'day', openings.map(function (o) { return String(o.t); }), [
      { label: 'new', values: openings.map(function (o) { return count(o.new); }) },
      { label: 'returning', values: openings.map(function (o) { return count(o.returning); }) }
    ], false);
    var funnel = list(summary.funnel);
    draw('funnel', 'level', funnel.map(function (f) { return f.level; }), [
      { label: 'players', values: funnel.map(function (f) { return count(f.players); }) }
    ], true);
    var purchases = list(summary.purchases);
    draw('purchases', 'level', purchases.map(function (p) { return p.level; }), [
      { label: 'money', values: purchases.map(function (p) { return count(p.money); }) },
      { label: 'video', values: purchases.map(function (p) { return count(p.video); }) }
    ], true);
    var ads = summary.ads || {};
    var outcomes = ['completed', 'skipped', 'failed'];
    draw('ads', 'outcome', outcomes, ['interstitial', 'rewarded'].map(function (kind) {
      var shows = ads[kind] || {};
      return { label: kind, values: outcomes.map(function (o) { return count(shows[o]); }) };
    }), true);
    // The one thing known of every ad: that it was asked for.
    var requests = count(summary.adRequests);
    if (requests !== null) {
      adRequests.setAttribute('data-value', String(requests));
      adRequests.textContent = requests + ' ad requests; only rewarded videos watched to the end are reported.';
    }
    var rating = list(summary.rating);
    draw('rating', 'outcome', rating.map(function (r) { return String(r.outcome); }), [
      { label: 'count', values: rating.map(function (r) { return count(r.count); }) }
    ], true);
  }

  function load(token) {
    if (!token) return;
    var by = byField.value === 'hour' ? 'hour' : 'day';
    say('Reading the summary…', false);
    fetch('/api/summary?by=' + by, { headers: { Authorization: 'Bearer ' + token }, cache: 'no-store' })
      .then(function (reply) {
        if (reply.status === 401 || reply.status === 403) {
          keepToken('');
          throw new Error('The server refused the token.');
        }
        if (!reply.ok) throw new Error('The summary could not be read (status ' + reply.status + ').');
        return reply.json().catch(function () { throw new Error('The summary is not JSON.'); });
      })
      .then(function (summary) {
        if (!summary || typeof summary !== 'object') throw new Error('The summary is not a JSON object.');
        show(summary);
        say('By ' + by + ', as of ' + new Date().toLocaleString() + '.', false);
      })
      .catch(function (e) {
        clearCharts();
        say(e.message || 'The server could not be reached.', true);
      });
  }

  form.addEventListener('submit', function (e) {
    e.preventDefault();
    var token = tokenField.value.trim();
    tokenField.value = '';
    keepToken(token);
    load(token);
  });
  byField.addEventListener('change', function () { load(storedToken()); });
  document.getElementById('forget').addEventListener('click', function () {
    keepToken('');
    clearCharts();
    say('Give the token from the server\'s settings to see the figures.', false);
  });
  load(storedToken());
})();
